#include "reports/docket.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "settings/settings.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "expr/evaluator.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/publics.h"
#include "platform/xbase/maintenance.h"
#include "platform/runtime/text.h"

namespace mp {

namespace {

constexpr int kSums = 40;
constexpr double kFormLimit = 10;        // seconds to wait for the form work table
constexpr double kDefaultFeedInches = 0.2;
constexpr int kDefaultLinesPerPage = 8;
constexpr int kToneMilliseconds = 165;   // three ticks of 1/18.2 second

std::string field(std::string_view line, size_t from, size_t count) {
    // Empty when the line is shorter than `from`, and cut short when it ends inside the field.
    if (from >= line.size()) return {};
    return std::string(line.substr(from, count));
}

// Halves away from zero.
double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Truncates toward zero: 150 hundredths at 300 dpi gives 450.
int toDevice(double hundredths, double dpi) { return static_cast<int>(std::trunc(hundredths * dpi / 100)); }

// Document font n (1..3) is the settings' font n + 3, as it stands.
PrintFont documentFont(int n) {
    const Settings& s = settings();
    return {s.CFONT[n + 3], static_cast<int>(numberOf(s.CWIDTH[n + 3])),
            static_cast<int>(numberOf(s.CHEIGHT[n + 3]))};
}

int penWidth(int n) {
    const Settings& s = settings();
    // Any n other than 1 or 2 uses the third pen.
    const std::string& pen = n == 1 ? s.CPEN1 : n == 2 ? s.CPEN2 : s.CPEN3;
    return static_cast<int>(numberOf(pen));
}

// The error record of a form value of the wrong kind.
void raiseWrongKind(const std::string& command, const Value& v) {
    ErrorRecord e;
    e.genCode = gen::kArgument;
    e.subsystem = "BASE";
    e.subCode = 1099;
    e.description = "argument error";
    e.operation = command;
    e.args = std::vector<Value>{v};
    e.canDefault = true;
    raiseError(e);
}

// The values of one docket print, process-wide names while it lasts.
struct DocketValues {
    // These members are declared before `names`, so they exist before they are bound and are
    // destroyed after it.
    double NVGRAPH = 0, NHGRAPH = 0, CLINENO = 0, CLINEMAX = 0, CLINEFEED = 0, NI = 0, NPAGE = 0, NV = 0;
    std::vector<double> PSUM = std::vector<double>(kSums, 0.0);
    std::string OPRN;
    PublicsScope names;

    DocketValues() {
        names.bind("NVGRAPH", NVGRAPH);
        names.bind("NHGRAPH", NHGRAPH);
        names.bind("CLINENO", CLINENO);
        names.bind("CLINEMAX", CLINEMAX);
        names.bind("CLINEFEED", CLINEFEED);
        names.bind("NI", NI);
        names.bind("NPAGE", NPAGE);
        names.bind("NV", NV);
        names.bind("PSUM", PSUM);
        names.bind("OPRN", OPRN);
    }
};

class DocketPrint {
public:
    explicit DocketPrint(PrintJob& job) : m_job(job) {}
    DocketResult run();

private:
    bool openFormTable();
    void printLines(xbase::Table& wdata);
    void beginPage();
    void endPage();
    void PRINTXT(char section);
    std::optional<Value> evaluate(uint32_t recNo, const std::string& expression);
    void carryOut(char section, const FormLine& f, int row, int column, const std::optional<Value>& value);
    void say(const FormLine& f, int row, int column, const Value& value);
    void sum(const FormLine& f, const std::optional<Value>& value);
    void raiseCounter(xbase::Table& wdata);

    PrintJob& m_job;
    DocketValues m_v;
    // Compiled expressions keyed by the form record number, so each form line is compiled once per
    // print.
    std::map<uint32_t, expr::Compiled> m_compiled;
    bool m_pageOpen = false;
};

DocketResult DocketPrint::run() {
    workAreas().select("WDATA");
    xbase::Table* wdata = currentTable();
    if (!wdata || wdata->eof()) return DocketResult::NoOrder;
    if (wdata->deleted()) {
        operatorUi().message(T("  ข้อมูลถูกสั่งลบ"), docketTitle());
        return DocketResult::OrderDeleted;
    }
    const std::string form = settings().CDRV1 + "Ticket.txt";
    if (!fileExists(form)) {
        operatorUi().message(T("ไม่พบฟอร์ม ") + form, docketTitle());
        return DocketResult::NoForm;
    }
    if (!openFormTable()) {
        workAreas().select("WDATA");
        operatorUi().message(T("  แฟ้มการพิมพ์ไม่พร้อม"), docketTitle());
        return DocketResult::WorkTableBusy;
    }
    xbase::Table* docPrn = currentTable();
    // The form table's locks are released whether or not loading succeeded.
    const long loaded = xbase::fillFromText(*docPrn, findFile(form));
    docPrn->unlockAll();
    if (loaded < 0) {  // the handler has told why the form could not be read
        workAreas().close(docketFormTable().alias);
        workAreas().select("WDATA");
        return DocketResult::NoForm;
    }
    for (int hz : {200, 300, 400}) operatorUi().beep(hz, kToneMilliseconds);

    const std::string& work = settings().CDRV4;
    if (!m_job.start(docketDocumentName(), kDocketPrinter, docketPreview())) {
        workAreas().close(docketFormTable().alias);
        workAreas().select("WDATA");
        return DocketResult::NotStarted;
    }
    // The preview folder is CDRV4 with its last character dropped.
    m_job.setPreviewFolder(work.empty() ? work : work.substr(0, work.size() - 1));
    m_v.OPRN = kDocketPrinter;
    m_v.NVGRAPH = m_job.dpiVertical();
    m_v.NHGRAPH = m_job.dpiHorizontal();
    m_v.CLINEMAX = kDefaultLinesPerPage;
    // The default line feed is 0.2 inch in device rows, 60 at 300 dpi. A DTMAX line in section H
    // may replace it and the lines per page.
    m_v.CLINEFEED = std::trunc(kDefaultFeedInches * m_v.NVGRAPH);

    beginPage();
    m_v.NPAGE = 1;
    PRINTXT('H');
    printLines(*wdata);
    PRINTXT('F');
    endPage();
    const bool delivered = m_job.end();
    workAreas().close(docketFormTable().alias);

    workAreas().select("WDATA");
    // The counter rises only for a delivered job, with WDATA selected again.
    if (delivered) raiseCounter(*wdata);
    return delivered ? DocketResult::Printed : DocketResult::NotStarted;
}

// The form work table made anew and held exclusively under DocPrn. A table
// that another print of the same user holds is left alone.
bool DocketPrint::openFormTable() {
    const WorkTableDef& def = docketFormTable();
    const std::string base = settings().CDRV4 + workTableFile(def, settings().CUSER);
    if (fileExists(base + ".DBF")) {
        // An existing table is first opened exclusively. If another print holds it, this fails and
        // the table is left alone. Otherwise it is closed and created anew.
        if (!NET_USE(base, true, kFormLimit, def.openedAs)) return false;
        workAreas().close(def.alias);
    }
    if (!xbase::Table::create(findFile(base), formTableFields())) return false;
    return NET_USE(base, true, kFormLimit, def.openedAs);
}

// The order's lines, CLINEMAX to a page; a page that follows a full one
// opens with section S. Lines marked deleted take no place.
void DocketPrint::printLines(xbase::Table& wdata) {
    const std::string order = wdata.value("INDENT").text();
    workAreas().select("DETAIL");
    xbase::Table* detail = currentTable();
    if (!detail) return;
    // Detail lines are found by seeking the order's INDENT and read while that field still
    // matches.
    detail->seek(order);
    auto belongs = [&] { return !detail->eof() && detail->value("INDENT").text() == order; };
    // At least one line to a page, or a DTMAX of 0 would never end.
    const double perPage = std::max(1.0, m_v.CLINEMAX);
    while (belongs()) {
        // The first page was opened by run. A later page is opened only after a full one was
        // closed, and its S section is evaluated with WDATA selected.
        if (!m_pageOpen) {
            beginPage();
            workAreas().select("WDATA");
            m_v.NPAGE += 1;
            PRINTXT('S');
        }
        workAreas().select("DETAIL");
        m_v.CLINENO = 0;
        // CLINENO restarts each page, and deleted lines are skipped without using a place.
        while (m_v.CLINENO < perPage && belongs()) {
            if (!detail->deleted()) {
                m_v.CLINENO += 1;
                m_v.NI += 1;
                PRINTXT('D');
                PRINTXT('I');
                workAreas().select("DETAIL");
            }
            detail->skip(1);
        }
        // A page is closed only when more lines follow, so the last page stays open for section F.
        if (belongs() && m_pageOpen) endPage();
    }
}

void DocketPrint::beginPage() {
    m_job.beginPage();
    m_pageOpen = true;
}

void DocketPrint::endPage() {
    if (!m_pageOpen) return;
    m_job.endPage();
    m_pageOpen = false;
}

std::optional<Value> DocketPrint::evaluate(uint32_t recNo, const std::string& expression) {
    auto it = m_compiled.find(recNo);
    if (it == m_compiled.end()) it = m_compiled.emplace(recNo, expr::compile(expression)).first;
    // tryEvaluate may give no value, which callers take as nothing to print or add.
    return it->second.tryEvaluate();
}

// Carries out every form line of `section`, in the order of the form.
void DocketPrint::PRINTXT(char section) {
    workAreas().select(docketFormTable().alias);
    xbase::Table* form = currentTable();
    if (!form) return;
    for (bool more = form->goTop(); more && !form->eof(); more = form->skip(1)) {
        const std::string text = form->value("CODE").text();
        // The line's first character picks its section, in either case.
        if (text.empty() || std::toupper(static_cast<unsigned char>(text[0])) != section) continue;
        const uint32_t recNo = form->recNo();
        const FormLine f = parseFormLine(text);
        int row = toDevice(f.row, m_v.NVGRAPH);
        const int column = toDevice(f.column, m_v.NHGRAPH);
        // Detail rows move down by (CLINENO - 1) line feeds: the third line with a feed of 60
        // moves down 120 device rows.
        const int shift = static_cast<int>((m_v.CLINENO - 1) * m_v.CLINEFEED);
        if (section == 'D') row += shift;
        // Commands that evaluate nothing get empty text.
        std::optional<Value> value = Value(std::string());
        const std::string& c = f.command;
        if (c.rfind("FONT", 0) == 0 || c.rfind("SAY", 0) == 0 || c.rfind("SUM", 0) == 0)
            value = evaluate(recNo, f.expression);
        if (section == 'I' && value && value->isText() && !trim(value->text()).empty()) {
            m_v.CLINENO += 1;
            row += static_cast<int>((m_v.CLINENO - 1) * m_v.CLINEFEED);
        }
        carryOut(section, f, row, column, value);
        // carryOut and the expressions may change the selection, and the loop's table calls need
        // the form table selected.
        workAreas().select(docketFormTable().alias);
    }
}

void DocketPrint::carryOut(char section, const FormLine& f, int row, int column,
                          const std::optional<Value>& value) {
    const std::string& c = f.command;
    int row2 = toDevice(f.row2, m_v.NVGRAPH);
    const int column2 = toDevice(f.column2, m_v.NHGRAPH);
    if (c.rfind("SAY", 0) == 0 || c.rfind("FONT", 0) == 0) {
        if (value) say(f, row, column, *value);
    } else if (c.size() == 5 && c.rfind("LINE", 0) == 0 && c[4] >= '1' && c[4] <= '3') {
        // A line of an order line moves down with it, both of its ends.
        if (section == 'D') row2 += static_cast<int>((m_v.CLINENO - 1) * m_v.CLINEFEED);
        m_job.line(row, column, row2, column2, penWidth(c[4] - '0'));
    } else if (c == "IMAGE") {
        m_job.image(row, column, column2, row2, f.pictureFile);
    } else if (c == "WMFIM") {
        m_job.metafile(f.playFile);
    } else if (c == "RAWIM") {
        m_job.raw(f.playFile);
    } else if (c == "DTMAX") {
        if (section != 'H') return;
        // DTMAX turns the truncated device row back into hundredths and rounds it to get the lines
        // per page. A form row of 8 at 300 dpi gives 24 device rows and then 8 lines. A zero
        // resolution gives 0, which printLines raises to 1.
        m_v.CLINEMAX = roundHalfAway(m_v.NVGRAPH ? row * 100.0 / m_v.NVGRAPH : 0);
        m_v.CLINEFEED = column;
    } else if (c.rfind("SUM", 0) == 0) {
        sum(f, value);
    }
}

void DocketPrint::say(const FormLine& f, int row, int column, const Value& value) {
    const std::string& c = f.command;
    if (!value.isText()) {
        raiseWrongKind(c, value);
        return;
    }
    // Only five-letter commands ending in 1 to 3 print; the digit picks the font.
    if (c.size() != 5 || c[4] < '1' || c[4] > '3') return;
    TextAlign align;
    if (c.rfind("FONT", 0) == 0 || c.rfind("SAYR", 0) == 0) {
        align = TextAlign::Begins;
    } else if (c.rfind("SAYL", 0) == 0) {
        align = TextAlign::Ends;
    } else if (c.rfind("SAYC", 0) == 0) {
        align = TextAlign::Centred;
    } else {
        return;
    }
    const std::string text = trimRight(value.text());
    // Trailing spaces are dropped, and a blank value prints nothing.
    if (!text.empty()) m_job.text(row, column, text, documentFont(c[4] - '0'), align);
}

void DocketPrint::sum(const FormLine& f, const std::optional<Value>& value) {
    // Characters 3 and 4 of the command name the sum: "SUM07" adds to PSUM[6].
    const double nn = numberOf(field(f.command, 3, 2));
    if (nn < 1 || nn > kSums || nn != std::floor(nn)) {
        operatorUi().message(T("ค่าตัวแปรต้องอยู่ระหว่าง SUM01 - SUM40"), docketTitle());
        return;
    }
    if (!value) return;
    if (!value->isNumber()) {
        raiseWrongKind(f.command, *value);
        return;
    }
    m_v.PSUM[static_cast<size_t>(nn) - 1] += value->number();
}

// The counter rises under the order's lock, up to 99; it is read again once
// the lock is held, so a print on another computer is not lost.
void DocketPrint::raiseCounter(xbase::Table& wdata) {
    // A first read without the lock skips locking a counter already at the limit. The value is
    // read again under the lock.
    if (wdata.value("PRINT").number() >= kMaxPrintCount) return;
    if (!REC_LOCK(0)) return;
    const double count = wdata.value("PRINT").number();
    if (count < kMaxPrintCount && wdata.setValue("PRINT", Value(count + 1))) wdata.commit();
    unlockAll();
}

}  // namespace

std::string docketTitle() { return T("  ส่วนการพิมพ์เอกสาร"); }
std::string docketDocumentName() { return T("  ส่วนการพิมพ์เอกสาร"); }

bool docketPreview() {
    const std::string& p = settings().CPREVIEW;
    // Preview is on when CPREVIEW begins with Y in either case.
    return !p.empty() && std::toupper(static_cast<unsigned char>(p[0])) == 'Y';
}

FormLine parseFormLine(std::string_view line) {
    // Fixed columns: section at 0, command at 2, then row, column, row2 and column2 at 8, 14, 20
    // and 26. The expression overlaps row2 and column2 from 20, and the picture file starts at 32.
    // A play file falls back to the text from column 8 when no picture file is named.
    line = line.substr(0, kFormLineWidth);
    FormLine f;
    f.section = line.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    f.command = upper(field(line, 2, 5));
    f.row = numberOf(field(line, 8, 5));
    f.column = numberOf(field(line, 14, 5));
    f.row2 = numberOf(field(line, 20, 5));
    f.column2 = numberOf(field(line, 26, 5));
    f.expression = trimRight(field(line, 20, 180));
    f.pictureFile = trim(field(line, 32, 168));
    f.playFile = f.pictureFile.empty() ? trim(field(line, 8, 192)) : f.pictureFile;
    return f;
}

DocketResult PROPRN(PrintJob& job) {
    MP_CALL_LEVEL("PROPRN");
    return DocketPrint(job).run();
}

}  // namespace mp
