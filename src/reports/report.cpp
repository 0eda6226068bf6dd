#include "reports/report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "data/catalogue.h"
#include "data/table_access.h"
#include "expr/evaluator.h"
#include "expr/functions.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/operator.h"
#include "settings/settings.h"

namespace mp {

namespace {

constexpr int kSums = 30;
constexpr int kNames = 10;
constexpr double kNoGridTop = 99999;
constexpr double kDefaultLines = 60, kDefaultBottomLines = 5;
constexpr const char* kDataAlias = "detail";

std::string field(std::string_view line, size_t from, size_t count) {
    if (from >= line.size()) return {};
    return std::string(line.substr(from, count));
}

std::string trimRight(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : trimRight(s.substr(b));
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The ordering of texts that "=" and "<=" of the form expressions use: over
// the shorter length, and a left text that the right one begins counts as
// equal.
int compareText(const std::string& l, const std::string& r) {
    const size_t n = std::min(l.size(), r.size());
    const int c = n ? std::memcmp(l.data(), r.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return r.size() <= l.size() ? 0 : -1;
}

bool within(const std::string& v, const std::string& from, const std::string& to) {
    return compareText(v, from) >= 0 && compareText(v, to) <= 0;
}

// The error record of a form value of the wrong kind (a text where a number
// is wanted, a group value that is no text...).
void raiseWrongKind(const std::string& operation, const Value& v) {
    ErrorRecord e;
    e.genCode = gen::kArgument;
    e.subsystem = "BASE";
    e.subCode = 1099;
    e.description = "argument error";
    e.operation = operation;
    e.args = std::vector<Value>{v};
    e.canDefault = true;
    raiseError(e);
}

// Report font n (1..3) is the settings' font n as it stands.
PrintFont reportFont(int n) {
    const Settings& s = settings();
    return {s.CFONT[n], static_cast<int>(numberOf(s.CWIDTH[n])), static_cast<int>(numberOf(s.CHEIGHT[n]))};
}

int penWidth(int n) {
    const Settings& s = settings();
    const std::string& pen = n == 1 ? s.CPEN1 : n == 2 ? s.CPEN2 : s.CPEN3;
    return static_cast<int>(numberOf(pen));
}

int whole(double v) { return static_cast<int>(std::trunc(v)); }

// The digit of a command "SAYR1".."SAYC3" / "LINE1".."LINE3", 0 when the
// command is not of that family.
int commandDigit(const std::string& command, std::string_view family) {
    if (command.size() != family.size() + 1 || command.compare(0, family.size(), family) != 0) return 0;
    const char d = command.back();
    return d >= '1' && d <= '3' ? d - '0' : 0;
}

std::optional<TextAlign> textAlign(const std::string& command) {
    if (commandDigit(command, "SAYR")) return TextAlign::Begins;
    if (commandDigit(command, "SAYL")) return TextAlign::Ends;
    if (commandDigit(command, "SAYC")) return TextAlign::Centred;
    return std::nullopt;
}

// The record filter: compiled once per report.
class RecordFilter {
public:
    explicit RecordFilter(const ReportRun& run)
        : m_run(run), m_byCode(!run.CFORM.empty() && run.CFORM[0] == '1') {
        if (!trim(run.CFCOND).empty()) m_condition = expr::compile(run.CFCOND);
        m_hasCondition = !trim(run.CFCOND).empty();
    }
    bool passes() const {
        xbase::Table* t = workAreas().table(kDataAlias);
        if (!t || t->eof() || t->deleted()) return false;
        if (m_hasCondition) {
            workAreas().select(kDataAlias);
            const std::optional<Value> v = m_condition.tryEvaluate();
            if (!v) return false;
            if (!v->isLogical()) {
                raiseWrongKind("I,CONDI", *v);
                return false;
            }
            if (!v->logical()) return false;
        }
        if (m_byCode) return within(t->value("CODE").text(), m_run.CCODBEG, m_run.CCODEND);
        return true;
    }

private:
    const ReportRun& m_run;
    bool m_byCode;
    bool m_hasCondition = false;
    expr::Compiled m_condition;
};

// The print values, process-wide names while the report prints.
struct PrintValues {
    std::string OPRN;
    double NVERT = 0, NHORZ = 0, NVGRAPH = 0, NHGRAPH = 0, NMAXL = 0, NLSPACE = 0;
    double NLINE = 0, NPAGE = 0, NPGNO = 0, NITEM = 0, NSUM = 0, NSUB = 0;
    std::vector<double> CSUB = std::vector<double>(kSums, 0.0);
    std::vector<double> CSUM = std::vector<double>(kSums, 0.0);
    std::vector<double> CTOT = std::vector<double>(kSums, 0.0);
    Value CDNAME = Value::array(Value::Array(kNames));
    double NMINLH = kNoGridTop, NMAXLH = 0;
    std::string CGROUP, CBLOCK;
    std::string CAGGNAME[kSlots];
    bool CSUMTAR = false, CSUMACT = false;
    PublicsScope names;

    PrintValues() {
        names.bind("OPRN", OPRN);
        names.bind("NVERT", NVERT);
        names.bind("NHORZ", NHORZ);
        names.bind("NVGRAPH", NVGRAPH);
        names.bind("NHGRAPH", NHGRAPH);
        names.bind("NMAXL", NMAXL);
        names.bind("NLSPACE", NLSPACE);
        names.bind("NLINE", NLINE);
        names.bind("NPAGE", NPAGE);
        names.bind("NPGNO", NPGNO);
        names.bind("NITEM", NITEM);
        names.bind("NSUM", NSUM);
        names.bind("NSUB", NSUB);
        names.bind("CSUB", CSUB);
        names.bind("CSUM", CSUM);
        names.bind("CTOT", CTOT);
        names.bind("CDNAME", CDNAME);
        names.bind("NMINLH", NMINLH);
        names.bind("NMAXLH", NMAXLH);
        names.bind("CGROUP", CGROUP);
        names.bind("CBLOCK", CBLOCK);
        for (int n = 0; n < kSlots; ++n) names.bind("CAGGNAME" + std::to_string(n + 1), CAGGNAME[n]);
        names.bind("CSUMTAR", CSUMTAR);
        names.bind("CSUMACT", CSUMACT);
    }
};

class ReportPrint {
public:
    ReportPrint(PrintJob& job, ReportRun& run) : m_job(job), m_run(run), m_filter(run) {}
    ReportOutcome run();

private:
    bool nextPassing(xbase::Table& data);
    void printRecord();
    void beginPage();
    void endPage();
    void REPMAKE(char section);
    void carryOut(const ReportLine& l, uint32_t recNo);
    std::optional<Value> evaluate(uint32_t recNo, int which, const std::string& expression);
    void say(const ReportLine& l, const std::optional<Value>& v, int row, int column);
    void draw(const ReportLine& l, int row1, int column1, int row2, int column2);
    std::string textOf(const char* what, const expr::Compiled& expression);
    void materialNames();
    void readOne();
    void readForm();

    PrintJob& m_job;
    ReportRun& m_run;
    RecordFilter m_filter;
    PrintValues m_v;
    std::map<std::pair<uint32_t, int>, expr::Compiled> m_compiled;
    // The print lines of each section in file order, read once from the
    // form work table: it is held exclusively while the report prints.
    std::map<char, std::vector<std::pair<ReportLine, uint32_t>>> m_sections;
    expr::Compiled m_group, m_block;
    bool m_pageOpen = false;
    double m_read = 0, m_count = 0;
    ReportOutcome m_outcome;
};

ReportOutcome ReportPrint::run() {
    workAreas().select(kDataAlias);
    xbase::Table* data = currentTable();
    if (!data) return m_outcome;
    data->goTop();
    m_count = data->recordCount();
    if (!nextPassing(*data))
        operatorUi().message(T("ไม่มีข้อมูลตามเงื่อนไขที่ระบุ"), reportTitle());

    const std::string& work = settings().CDRV4;
    if (!m_job.start(kReportDocument, m_run.CPRNNAME, true)) return m_outcome;
    m_outcome.started = true;
    m_job.setPreviewFolder(work.empty() ? work : work.substr(0, work.size() - 1));
    m_job.setLandscape(m_run.CLAYOUT != 1);
    m_v.OPRN = m_run.CPRNNAME;
    m_v.NVERT = m_job.pageHeight();
    m_v.NHORZ = m_job.pageWidth();
    m_v.NVGRAPH = m_job.dpiVertical();
    m_v.NHGRAPH = m_job.dpiHorizontal();
    m_v.NMAXL = numberOf(settings().CPAGEL);
    double lines = m_v.NMAXL + numberOf(settings().CPLENGHT);
    // A page of no lines cannot be divided: the usual 60 and 5 stand in.
    if (lines <= 0) lines = kDefaultLines + kDefaultBottomLines;
    m_v.NLSPACE = std::trunc(m_v.NVERT / lines);
    m_run.COFFSET = m_run.COFFSET * m_v.NHGRAPH / 100;
    m_v.CGROUP = m_v.CBLOCK = std::string(20, '\xF9');
    readForm();
    m_group = expr::compile(m_run.CFGROUP);
    m_block = expr::compile(m_run.CFBLOCK);

    while (!data->eof()) {
        if (m_v.NITEM > 0) {
            REPMAKE('F');
            endPage();
        }
        m_v.NMINLH = kNoGridTop;
        m_v.NMAXLH = 0;
        m_v.NPAGE += 1;
        m_v.NPGNO += 1;
        m_v.NLINE = 0;
        beginPage();
        REPMAKE('H');
        // A page whose head fills it still takes one record, so the report ends.
        bool first = true;
        while ((first || m_v.NLINE < m_v.NMAXL) && !data->eof()) {
            first = false;
            printRecord();
            workAreas().select(kDataAlias);
            // Records that do not print are passed over here, so no page is
            // begun for them alone.
            data->skip(1);
            nextPassing(*data);
        }
    }
    if (m_v.NSUB > 0) REPMAKE('E');
    if (m_v.NSUM > 0) REPMAKE('S');
    if (m_v.NITEM > 0) REPMAKE('T');
    endPage();
    m_outcome.delivered = m_job.end();
    m_outcome.printed = static_cast<long>(m_v.NITEM);
    return m_outcome;
}

// Moves to the first record from the current one that DATACHECK passes;
// false at the end. Records passed over count as read.
bool ReportPrint::nextPassing(xbase::Table& data) {
    while (!data.eof()) {
        if (m_filter.passes()) return true;
        readOne();
        workAreas().select(kDataAlias);
        data.skip(1);
    }
    return false;
}

void ReportPrint::readOne() {
    m_read += 1;
    m_run.progress(m_count > 0 ? std::trunc(m_read * 100 / m_count) : 100);
}

// One record that passes the filter: the ends and heads its block and group
// call for, then section D.
void ReportPrint::printRecord() {
    readOne();
    const std::string block = textOf("I,BLOCK", m_block);
    if (compareText(m_v.CBLOCK, block) != 0) {
        if (m_v.NSUB > 0) REPMAKE('E');
        const std::string group = textOf("I,GROUP", m_group);
        if (compareText(m_v.CGROUP, group) != 0) {
            m_v.NPGNO = 1;
            if (m_v.NSUM > 0) {
                REPMAKE('S');
                if (!m_run.CEJECT.empty() && std::toupper(static_cast<unsigned char>(m_run.CEJECT[0])) == 'Y') {
                    endPage();
                    m_v.NMINLH = kNoGridTop;
                    m_v.NMAXLH = 0;
                    m_v.NPAGE += 1;
                    m_v.NPGNO = 1;
                    m_v.NLINE = 0;
                    beginPage();
                    REPMAKE('H');
                }
            }
            m_v.CGROUP = group;
            m_v.NSUM = 0;
            std::fill(m_v.CSUM.begin(), m_v.CSUM.end(), 0.0);
            REPMAKE('G');
        }
        m_v.CBLOCK = block;
        m_v.NSUB = 0;
        std::fill(m_v.CSUB.begin(), m_v.CSUB.end(), 0.0);
        REPMAKE('B');
    }
    m_v.NSUB += 1;
    m_v.NSUM += 1;
    m_v.NITEM += 1;
    if (reportKind(m_run.CREPCODE) == ReportKind::Production) materialNames();
    REPMAKE('D');
}

// The value of the group or block expression for the current record; a
// value that is no text is reported and counts as empty (no change).
std::string ReportPrint::textOf(const char* what, const expr::Compiled& expression) {
    workAreas().select(kDataAlias);
    const std::optional<Value> v = expression.tryEvaluate();
    if (!v) return {};
    if (!v->isText()) {
        raiseWrongKind(what, *v);
        return {};
    }
    return v->text();
}

void ReportPrint::materialNames() {
    xbase::Table* data = workAreas().table(kDataAlias);
    xbase::Table* rawmat = workAreas().table("RAWMAT");
    for (int n = 0; n < kSlots; ++n) {
        m_v.CAGGNAME[n].clear();
        if (!data || !rawmat) continue;
        const std::string code = data->value("AGG" + std::to_string(n + 1)).text();
        if (rawmat->seek(code) && !rawmat->eof()) m_v.CAGGNAME[n] = rawmat->value("NAME").text();
    }
}

void ReportPrint::beginPage() {
    if (m_pageOpen) return;
    m_job.beginPage();
    m_pageOpen = true;
    m_outcome.pages += 1;
}

void ReportPrint::endPage() {
    if (!m_pageOpen) return;
    m_job.endPage();
    m_pageOpen = false;
}

// Carries out every form line of `section` in file order; `detail` is
// selected afterwards.
void ReportPrint::REPMAKE(char section) {
    auto it = m_sections.find(section);
    if (it != m_sections.end())
        for (const auto& [line, recNo] : it->second) carryOut(line, recNo);
    workAreas().select(kDataAlias);
}

void ReportPrint::readForm() {
    xbase::Table* form = workAreas().table(reportFormTable().openedAs);
    if (!form) return;
    for (bool more = form->goTop(); more && !form->eof(); more = form->skip(1)) {
        const std::string text = form->value("CODE").text();
        if (text.empty() || isSettingsLine(text)) continue;
        const ReportLine line = parseReportLine(text);
        m_sections[line.section].emplace_back(line, form->recNo());
    }
    form->goTop();
}

std::optional<Value> ReportPrint::evaluate(uint32_t recNo, int which, const std::string& expression) {
    auto key = std::make_pair(recNo, which);
    auto it = m_compiled.find(key);
    if (it == m_compiled.end()) it = m_compiled.emplace(key, expr::compile(expression)).first;
    workAreas().select(reportFormTable().openedAs);
    return it->second.tryEvaluate();
}

void ReportPrint::carryOut(const ReportLine& l, uint32_t recNo) {
    const double offset = m_run.COFFSET;
    const double space = m_v.NLSPACE;
    auto column = [&](double inches) { return whole(inches * m_v.NHGRAPH + offset); };
    auto midRow = [&](double line) { return whole((line + 0.5) * space); };
    if (l.type == "LF" || l.type == "NF") {
        const std::optional<Value> v = evaluate(recNo, 1, l.e1);
        if (l.type == "LF") m_v.NLINE += 1;
        say(l, v, whole(m_v.NLINE * space), column(l.a));
    } else if (l.type == "LO") {
        const std::optional<Value> v = evaluate(recNo, 2, l.e2);
        say(l, v, whole(l.a * m_v.NVGRAPH), column(l.b));
    } else if (l.type == "NH") {
        m_v.NMINLH = (m_v.NLINE + 0.5) * space;
    } else if (l.type == "LH") {
        m_v.NLINE += 1;
        const double row = (m_v.NLINE + 0.5) * space;
        draw(l, whole(row), column(l.a), whole(row), column(l.b));
        m_v.NMINLH = std::min(m_v.NMINLH, row);
        m_v.NMAXLH = std::max(m_v.NMAXLH, row);
    } else if (l.type == "LV") {
        // Without a grid on the page there is nothing to join.
        if (m_v.NMINLH <= m_v.NMAXLH)
            draw(l, whole(m_v.NMINLH), column(l.a), whole(m_v.NMAXLH), column(l.a));
    } else if (l.type == "LX") {
        draw(l, midRow(l.b), column(l.a), midRow(l.c), column(l.a));
    } else if (l.type == "LY") {
        draw(l, midRow(m_v.NLINE), column(l.a), midRow(m_v.NLINE), column(l.b));
    } else if (l.type == "SM") {
        const double n = std::trunc(l.a);
        if (n < 1 || n > kSums) return;
        const std::optional<Value> v = evaluate(recNo, 1, l.e1);
        if (!v) return;
        if (!v->isNumber()) {
            raiseWrongKind("SM", *v);
            return;
        }
        const size_t i = static_cast<size_t>(n) - 1;
        m_v.CSUB[i] += v->number();
        m_v.CSUM[i] += v->number();
        m_v.CTOT[i] += v->number();
    } else if (l.type == "NA") {
        const double n = std::trunc(l.a);
        if (n < 1 || n > kNames) return;
        const std::optional<Value> v = evaluate(recNo, 1, l.e1);
        if (v) m_v.CDNAME.elements()[static_cast<size_t>(n) - 1] = *v;
    }
}

void ReportPrint::say(const ReportLine& l, const std::optional<Value>& v, int row, int column) {
    const std::optional<TextAlign> align = textAlign(l.command);
    if (!v || !align) return;
    if (!v->isText()) {
        raiseWrongKind(l.command, *v);
        return;
    }
    const std::string text = trim(v->text());
    if (text.empty()) return;
    const int font = l.command.back() - '0';
    m_job.text(row, column, text, reportFont(font), *align);
}

void ReportPrint::draw(const ReportLine& l, int row1, int column1, int row2, int column2) {
    const int pen = commandDigit(l.command, "LINE");
    if (pen) m_job.line(row1, column1, row2, column2, penWidth(pen));
}

}  // namespace

std::string reportTitle() { return T("  ส่วนจัดทำรายงาน"); }
std::string reportMakingTitle() { return T("  ส่วนการจัดทำรายงาน"); }

ReportKind reportKind(std::string_view code) {
    if (code.substr(0, 3) == "COD") return ReportKind::Codes;
    if (code.substr(0, 3) == "DET") return ReportKind::Production;
    return ReportKind::Orders;
}

ReportRun::ReportRun() {
    m_names.bind("CREPCODE", CREPCODE);
    m_names.bind("CREPNAME", CREPNAME);
    m_names.bind("CFILE", CFILE);
    m_names.bind("CFORM", CFORM);
    m_names.bind("CINDEX", CINDEX);
    m_names.bind("CFGROUP", CFGROUP);
    m_names.bind("CFBLOCK", CFBLOCK);
    m_names.bind("CFCOND", CFCOND);
    m_names.bind("CPRNNAME", CPRNNAME);
    m_names.bind("COFFSET", COFFSET);
    m_names.bind("CLAYOUT", CLAYOUT);
    m_names.bind("CEJECT", CEJECT);
    m_names.bind("CCODBEG", CCODBEG);
    m_names.bind("CCODEND", CCODEND);
    m_names.bind("CCOMBEG", CCOMBEG);
    m_names.bind("CCOMEND", CCOMEND);
    m_names.bind("CFORBEG", CFORBEG);
    m_names.bind("CFOREND", CFOREND);
    m_names.bind("CDAYBEG", CDAYBEG);
    m_names.bind("CDAYEND", CDAYEND);
    m_names.bind("NACTUAL", NACTUAL);
}

void ReportRun::progress(double percent) {
    if (percent == NACTUAL) return;
    NACTUAL = percent;
    if (showProgress) showProgress(percent);
}

ReportLine parseReportLine(std::string_view line) {
    line = line.substr(0, kFormLineWidth);
    ReportLine l;
    l.section = line.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    l.type = upper(field(line, 2, 2));
    l.command = upper(field(line, 5, 5));
    l.a = numberOf(field(line, 11, 5)) / 100;
    l.b = numberOf(field(line, 17, 5)) / 100;
    l.c = numberOf(field(line, 23, 5)) / 100;
    l.e1 = trimRight(field(line, 17, 183));
    l.e2 = trimRight(field(line, 23, 177));
    return l;
}

namespace {
const char* const kSettingKeys[] = {"I,FILES", "I,FORMS", "I,INDEX", "I,GROUP", "I,BLOCK",
                                    "I,CONDI", "I,LEFTM", "I,STYLE", "I,PRINT"};
}

bool isSettingsLine(std::string_view line) {
    const std::string head = upper(field(line, 0, 7));
    for (const char* k : kSettingKeys)
        if (head == k) return true;
    return false;
}

bool readReportSettings(ReportRun& run) {
    run.CFILE = run.CFORM = run.CINDEX = run.CFGROUP = run.CFBLOCK = run.CFCOND = "";
    run.COFFSET = 0;
    run.CLAYOUT = 1;
    run.CPRNNAME = "REPORT";
    xbase::Table* form = workAreas().table(reportFormTable().openedAs);
    if (form) {
        for (bool more = form->goTop(); more && !form->eof(); more = form->skip(1)) {
            const std::string text = form->value("CODE").text();
            const std::string head = upper(field(text, 0, 7));
            const std::string value = trim(field(text, 8, kFormLineWidth - 8));
            if (head == "I,FILES") run.CFILE = upper(value);
            else if (head == "I,FORMS") run.CFORM = upper(value);
            else if (head == "I,INDEX") run.CINDEX = upper(value);
            else if (head == "I,GROUP") run.CFGROUP = upper(value);
            else if (head == "I,BLOCK") run.CFBLOCK = upper(value);
            else if (head == "I,CONDI") run.CFCOND = upper(value);
            else if (head == "I,LEFTM") run.COFFSET = numberOf(value);
            else if (head == "I,STYLE") run.CLAYOUT = numberOf(value);
            else if (head == "I,PRINT") run.CPRNNAME = upper(value);
        }
    }
    return !run.CFILE.empty() && !run.CFORM.empty() && !run.CINDEX.empty() && !run.CFGROUP.empty() &&
           !run.CFBLOCK.empty();
}

bool DATACHECK(const ReportRun& run) { return RecordFilter(run).passes(); }

ReportOutcome REPSTART(PrintJob& job, ReportRun& run) {
    MP_CALL_LEVEL("REPSTART");
    installReportFunctions();
    ReportOutcome outcome = ReportPrint(job, run).run();
    workAreas().close(reportFormTable().openedAs);
    workAreas().select(kDataAlias);
    return outcome;
}

void installReportFunctions() {
    static std::once_flag once;
    std::call_once(once, [] {
        expr::registerFunction("REPLINE", 1, 1, [](const expr::Arguments& a) {
            const double n = expr::numberArg(a, 0);
            if (std::optional<Value> line = Publics::instance().get("NLINE"); line && line->isNumber())
                Publics::instance().assign("NLINE", Value(line->number() + n));
            return Value(std::string());
        });
    });
}

}  // namespace mp
