// The folders under src/ are layers: each may include only itself and the
// layers listed before it in the top CMakeLists.txt (MIXPLANT_DIRS), and only
// the screen folders (*/ui), the widget kit, mixplant-cli (which draws dockets
// through the screens' print job) and the benchmarks (which time screens too)
// include Qt. This test reads the real source tree and names every include
// that points the wrong way.
// A program (a file with main()) puts the layers together and may include
// any of them. Tests and their fixtures may also use the plant simulator,
// which stands in for the plant wherever devices or a mixing run are tested.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders of MIXPLANT_DIRS in the order of the list: lowest layer first.
std::vector<std::string> layerOrder(const std::string& cmakeLists) {
    std::smatch block;
    static const std::regex kList(R"(set\(MIXPLANT_DIRS([^)]*)\))");
    std::vector<std::string> dirs;
    if (!std::regex_search(cmakeLists, block, kList)) return dirs;
    std::istringstream words(block[1].str());
    for (std::string word; words >> word;) dirs.push_back(word);
    return dirs;
}

// Index of the layer that holds `path` (relative to the top, with "/"):
// the longest listed folder that contains it, or -1 for none.
int layerOf(const std::vector<std::string>& dirs, const std::string& path) {
    int best = -1;
    size_t bestLength = 0;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const std::string prefix = dirs[i] + "/";
        if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() > bestLength) {
            best = static_cast<int>(i);
            bestLength = prefix.size();
        }
    }
    return best;
}

bool isTestCode(const std::string& path) {
    static const std::regex kTestFile(R"((_test\.cpp|fixture\.h|/test_[^/]*\.h)$)");
    return std::regex_search(path, kTestFile);
}

bool mayUseQt(const std::string& dir) {
    static const std::regex kQtFolders(R"((/ui|/qtkit|^src/cli|^bench)$)");
    return std::regex_search(dir, kQtFolders);
}

// Every wrong-way include of one source file, as "file: includes X (layer)".
void faultsOfFile(const std::vector<std::string>& dirs, const std::string& rel, const std::string& text,
                  std::vector<std::string>& faults) {
    const int own = layerOf(dirs, rel);
    if (own < 0) return;
    static const std::regex kMain(R"(\bint\s+main\s*\()");
    const bool program = std::regex_search(text, kMain);
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string target = m[2].str();
        if (m[1] == "\"") {
            const int used = layerOf(dirs, "src/" + target);
            const bool simulatorInATest = isTestCode(rel) && used >= 0 && dirs[used] == "src/sim";
            if (used > own && !simulatorInATest && !program)
                faults.push_back(rel + ": includes " + target + " from the higher layer " + dirs[used]);
        } else if (target.size() > 1 && target[0] == 'Q' && !mayUseQt(dirs[own])) {
            faults.push_back(rel + ": includes Qt's <" + target + "> outside a screen folder");
        }
    }
}

// Every wrong-way include below `top` (a checkout: CMakeLists.txt, src/, bench/).
std::vector<std::string> layerFaults(const fs::path& top) {
    const std::vector<std::string> dirs = layerOrder(readAll(top / "CMakeLists.txt"));
    std::vector<std::string> faults;
    if (dirs.empty()) return {"CMakeLists.txt: no MIXPLANT_DIRS list"};
    for (const char* root : {"src", "bench"}) {
        if (!fs::exists(top / root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string rel = fs::relative(entry.path(), top).generic_string();
            faultsOfFile(dirs, rel, readAll(entry.path()), faults);
        }
    }
    return faults;
}

// A small checkout written into a temporary folder.
class Checkout {
public:
    Checkout() : m_top(fs::temp_directory_path() / ("layers_test_" + std::to_string(::getpid()))) {
        fs::remove_all(m_top);
        write("CMakeLists.txt",
              "set(MIXPLANT_DIRS\n  src/platform/runtime\n  src/settings\n  src/data\n  src/app\n"
              "  src/sim\n  src/platform/qtkit\n  src/app/ui\n  src/cli\n  bench\n)\n");
    }
    ~Checkout() { fs::remove_all(m_top); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((m_top / rel).parent_path());
        std::ofstream(m_top / rel, std::ios::binary) << text;
    }
    const fs::path& top() const { return m_top; }

private:
    fs::path m_top;
};

struct IncludeCase {
    const char* name;
    const char* file;
    const char* text;
    bool fault;
};

const IncludeCase kIncludeCases[] = {
    {"SameLayer", "src/data/a.cpp", "#include \"data/b.h\"\n", false},
    {"LowerLayer", "src/data/a.cpp", "#include \"settings/settings.h\"\n", false},
    {"HigherLayer", "src/data/a.cpp", "#include \"app/startup.h\"\n", true},
    {"HigherLayerWithSpaces", "src/settings/a.h", "  #  include   \"data/b.h\"\n", true},
    {"NestedFolderIsItsOwnLayer", "src/app/a.cpp", "#include \"app/ui/window.h\"\n", true},
    {"ScreenUsesTheLayersBelow", "src/app/ui/a.cpp", "#include \"app/startup.h\"\n#include <QWidget>\n", false},
    {"QtInTheCore", "src/data/a.cpp", "#include <QString>\n", true},
    {"QtInTheCommandLine", "src/cli/a.cpp", "#include <QApplication>\n", false},
    {"QtInTheKit", "src/platform/qtkit/a.cpp", "#include <QtWidgets/QLabel>\n", false},
    {"StandardHeader", "src/platform/runtime/a.cpp", "#include <string>\n#include <cstdio>\n", false},
    {"ProgramUsesEverything", "src/app/ui/main.cpp", "#include \"cli/x.h\"\nint main(int argc, char** argv) {}\n", false},
    {"ProgramStillKeepsQtOut", "src/app/main.cpp", "#include <QWidget>\nint main() {}\n", true},
    {"BenchTimesAScreen", "bench/b.cpp", "#include <QApplication>\n", false},
    {"BenchUsesEverything", "bench/b.cpp", "#include \"app/ui/window.h\"\n", false},
    {"TestUsesTheSimulator", "src/data/a_test.cpp", "#include \"sim/plant_model.h\"\n", false},
    {"FixtureUsesTheSimulator", "src/data/plant_fixture.h", "#include \"sim/plant_model.h\"\n", false},
    {"ProgramUsesTheSimulator", "src/data/a.cpp", "#include \"sim/plant_model.h\"\n", true},
    {"TestUsesAnotherHigherLayer", "src/data/a_test.cpp", "#include \"app/startup.h\"\n", true},
    {"RuntimeIncludesSettings", "src/platform/runtime/a.h", "#include \"settings/settings.h\"\n", true},
};

class IncludeDirection : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeDirection, IsFaultOnlyWhenItPointsUpOrBringsQtIntoTheCore) {
    const IncludeCase& c = GetParam();
    Checkout checkout;
    checkout.write(c.file, c.text);
    const std::vector<std::string> faults = layerFaults(checkout.top());
    EXPECT_EQ(faults.empty(), !c.fault) << (faults.empty() ? "no fault" : faults.front());
}

INSTANTIATE_TEST_SUITE_P(Cases, IncludeDirection, ::testing::ValuesIn(kIncludeCases),
                         [](const ::testing::TestParamInfo<IncludeCase>& info) { return info.param.name; });

TEST(Layers, NoFolderOfTheProgramIncludesAHigherLayerOrQtOutsideTheScreens) {
    const std::vector<std::string> faults = layerFaults(MIXPLANT_SOURCE_DIR);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(Layers, TheListNamesEveryFolderThatHoldsABuild) {
    const fs::path top = MIXPLANT_SOURCE_DIR;
    const std::vector<std::string> dirs = layerOrder(readAll(top / "CMakeLists.txt"));
    for (const auto& entry : fs::recursive_directory_iterator(top / "src")) {
        if (entry.path().filename() != "CMakeLists.txt") continue;
        const std::string dir = fs::relative(entry.path().parent_path(), top).generic_string();
        EXPECT_NE(std::find(dirs.begin(), dirs.end(), dir), dirs.end()) << dir << " is not in MIXPLANT_DIRS";
    }
}

}  // namespace
