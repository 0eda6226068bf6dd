/*
 * Tests path matching without regard to case, whole-file reading and writing, and the refusal to
 * read anything but a regular file within a byte limit. Each fixture test gets a fresh temporary
 * folder holding WORK/USERLIST.DBF and the mixed-case Ticket.txt, and the folder is removed
 * afterwards.
 */
#include "platform/runtime/files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace mp {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mp_files_XXXXXX";
        // mkdtemp rewrites the X's of tmpl in place, so tmpl then holds the created folder's name.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ASSERT_EQ(mkdir((m_dir + "/WORK").c_str(), 0755), 0);
        ASSERT_TRUE(writeFile(m_dir + "/WORK/USERLIST.DBF", "u"));
        ASSERT_TRUE(writeFile(m_dir + "/Ticket.txt", "t"));
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string m_dir;
};

TEST(NativePath, BackslashesBecomeSlashes) {
    EXPECT_EQ(nativePath(".\\WORK\\"), "./WORK/");
    EXPECT_EQ(nativePath("A:\\"), "A:/");
    EXPECT_EQ(nativePath("plain/path"), "plain/path");
}

TEST_F(FilesTest, FindsFilesWithoutRegardToCase) {
    struct Case {
        std::string given, found;
    } cases[] = {
        {m_dir + "/WORK/USERLIST.DBF", m_dir + "/WORK/USERLIST.DBF"},
        {m_dir + "\\work\\Userlist.dbf", m_dir + "/WORK/USERLIST.DBF"},
        {m_dir + "/TICKET.TXT", m_dir + "/Ticket.txt"},
        {m_dir + "/work/", m_dir + "/WORK/"},
        {m_dir + "/work/./userlist.dbf", m_dir + "/WORK/./USERLIST.DBF"},
        // A new file keeps its spelling but lands in the existing folder.
        {m_dir + "/work/NEW.DBF", m_dir + "/WORK/NEW.DBF"},
        {m_dir + "/none/NEW.DBF", m_dir + "/none/NEW.DBF"},
    };
    // A trailing slash leaves an empty last component, which is kept. A "." component is kept
    // without lookup. Once a component is missing ("none"), matching stops, so every later
    // component keeps the spelling given.
    for (const Case& c : cases) EXPECT_EQ(findFile(c.given), c.found) << c.given;
    EXPECT_TRUE(fileExists(m_dir + "\\Work\\userlist.DBF"));
    // A folder matches the path but is not a file; the directoryExists checks below are the mirror
    // case.
    EXPECT_FALSE(fileExists(m_dir + "/WORK"));
    EXPECT_TRUE(directoryExists(m_dir + "\\work\\"));
    EXPECT_FALSE(directoryExists(m_dir + "/ticket.txt"));
    EXPECT_FALSE(fileExists(m_dir + "/missing.txt"));
}

TEST_F(FilesTest, RelativePathsWithDotBackslash) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // Relative paths resolve against the working folder, so it moves into the fixture folder and
    // is put back at the end.
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    EXPECT_EQ(findFile(".\\work\\userlist.dbf"), "./WORK/USERLIST.DBF");
    EXPECT_EQ(findFile("work\\userlist.dbf"), "WORK/USERLIST.DBF");
    EXPECT_TRUE(fileExists(".\\TICKET.TXT"));
    std::string s;
    EXPECT_TRUE(readFile(".\\ticket.TXT", s));
    EXPECT_EQ(s, "t");
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(FilesTest, ReadAndWriteWholeFiles) {
    // Six bytes including a NUL, CR LF and 0xFF; the length is given so the NUL does not end the
    // string, showing that every byte passes through unchanged.
    std::string bytes("a\0b\r\n\xFF", 6);
    ASSERT_TRUE(writeFile(m_dir + "/work/bin.dat", bytes));
    std::string back;
    ASSERT_TRUE(readFile(m_dir + "/WORK/BIN.DAT", back));
    EXPECT_EQ(back, bytes);
    back = "stale";
    // A failed read clears its output, so the stale text must be gone.
    EXPECT_FALSE(readFile(m_dir + "/missing", back));
    EXPECT_EQ(back, "");
    // A missing folder is not created, so fopen fails and writeFile returns false.
    EXPECT_FALSE(writeFile(m_dir + "/no/such/dir/x", "x"));
}

}  // namespace
}  // namespace mp

namespace mp {
namespace {

// Only regular files are read, at once, whatever stands at the path.
TEST_F(FilesTest, ReadsOnlyRegularFilesWithoutWaiting) {
    // A FIFO with no writer would block a plain read-only open; readFile opens without waiting and
    // then refuses it as not a regular file.
    ASSERT_EQ(mkfifo((m_dir + "/FIFO.INI").c_str(), 0644), 0);
    ASSERT_TRUE(writeFile(m_dir + "/BIG.INI", std::string(2000, 'x')));
    struct Case {
        std::string path;
        size_t limit;
        bool read;
    } cases[] = {
        {m_dir + "/Ticket.txt", SIZE_MAX, true}, {m_dir + "/FIFO.INI", SIZE_MAX, false},
        {"/dev/zero", SIZE_MAX, false},         {m_dir + "/WORK", SIZE_MAX, false},
        {m_dir + "/BIG.INI", 1999, false},       {m_dir + "/BIG.INI", 2000, true},
    };
    // Limits 1999 and 2000 on a 2000-byte file show that the limit is inclusive; /dev/zero is
    // refused as a device before any read.
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(readFile(c.path, out, c.limit), c.read) << c.path;
        if (!c.read) {
            EXPECT_EQ(out, "") << c.path;
        }
    }
}

}  // namespace
}  // namespace mp
