#include "platform/qtkit/widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include "platform/qtkit/text.h"
#include "platform/runtime/files.h"

namespace mp {
namespace {

// Kept as a function-local static so it is initialised before first use, even when the folder is
// set or read during static initialisation.
std::string& folderSetting() {
    static std::string folder = ".\\library\\";
    return folder;
}

bool hasFolderPart(const std::string& file) {
    return file.find('/') != std::string::npos || file.find('\\') != std::string::npos;
}

}  // namespace

void setPictureFolder(const std::string& folder) { folderSetting() = folder; }
const std::string& pictureFolder() { return folderSetting(); }

// An invalid or empty size falls back to 48x48. Drawing stops at width-1 and height-1 so the
// 1-pixel frame stays inside the pixmap.
QPixmap placeholderPicture(QSize size) {
    QPixmap pm(size.isValid() && !size.isEmpty() ? size : QSize(48, 48));
    pm.fill(QColor(224, 224, 224));
    QPainter p(&pm);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    p.drawLine(0, 0, pm.width() - 1, pm.height() - 1);
    p.drawLine(0, pm.height() - 1, pm.width() - 1, 0);
    return pm;
}

QPixmap loadPicture(const std::string& file, QSize fallbackSize) {
    // The folder is prefixed only to a bare name: "logo.png" becomes ".\library\logo.png" with the
    // default folder.
    std::string path = findFile(hasFolderPart(file) ? file : pictureFolder() + file);
    QPixmap pm;
    // An empty name or a failed load leaves pm null, and the caller gets the placeholder.
    if (!file.empty() && fileExists(path)) pm.load(QString::fromLocal8Bit(path.c_str()));
    return pm.isNull() ? placeholderPicture(fallbackSize) : pm;
}

QCursor handCursor() { return QCursor(Qt::PointingHandCursor); }

// A positive pixelSize means the font is set in pixels; otherwise point size is used. The size
// drops in twentieths of the start: 12 pt tries 12, 11.4, 10.8, 10.2, 9.6 and about 9. If nothing
// fits, the last size tried remains.
QFont fittingFont(QFont f, const QString& text, int room) {
    const bool pixels = f.pixelSize() > 0;
    const double full = pixels ? f.pixelSize() : f.pointSizeF();
    for (double size = full; size >= full * 0.75; size -= full / 20) {
        if (pixels) f.setPixelSize(static_cast<int>(size));
        else f.setPointSizeF(size);
        if (QFontMetrics(f).horizontalAdvance(text) <= room) break;
    }
    return f;
}

// The room is the label's contents width. The font is set even when the text then fits.
void fitToWidth(QLabel* label) {
    const QString text = label->text();
    const int room = label->contentsRect().width();
    QFont f = fittingFont(label->font(), text, room);
    label->setFont(f);
    QFontMetrics metrics(f);
    if (metrics.horizontalAdvance(text) <= room) return;
    label->setToolTip(text);
    label->setText(metrics.elidedText(text, Qt::ElideRight, room));
}

// Four pixels of slack are taken besides the style's margin on each side. A caption that fits
// keeps its '&'; only an elided caption is replaced by the plain text.
void fitCaption(QAbstractButton* button) {
    QString plain = button->text();
    plain.remove('&');
    const int room = button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin) - 4;
    QFont f = fittingFont(button->font(), plain, room);
    button->setFont(f);
    QFontMetrics metrics(f);
    if (metrics.horizontalAdvance(plain) <= room) return;
    button->setToolTip(plain);
    button->setText(metrics.elidedText(plain, Qt::ElideRight, room));
}

// ---- PictureEdit ----

PictureEdit::PictureEdit(const std::string& value, const std::string& picture, QWidget* parent,
                         bool numericValue)
    : QLineEdit(parent), m_picture(picture, value.size(), numericValue) {
    // With no context menu and no dragging, the buffer changes only through the key handling
    // below.
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    // The length comes from the picture, which was built with the byte length of the initial
    // value.
    setMaxLength(static_cast<int>(m_picture.length()));
    setValue(value);
}

void PictureEdit::setSecret(bool hidden) {
    setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // An asterisk per character: the buffer's places fit as the plain text does.
    if (hidden) setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}
void PictureEdit::setValid(std::function<bool()> valid) { m_valid = std::move(valid); }
void PictureEdit::setEnterAction(std::function<void()> action) { m_enterAction = std::move(action); }
void PictureEdit::moveOn() { focusNextChild(); }
std::string PictureEdit::value() const { return cp(text()); }

// shape fits the raw text to the picture before display, and the cursor goes to the start.
void PictureEdit::setValue(const std::string& value) {
    QString q = qs(value);
    std::u32string raw(reinterpret_cast<const char32_t*>(q.toUcs4().constData()), q.size());
    setBuffer(m_picture.shape(raw), 0);
}

// Padded with blanks, or cut, to the picture's length, so any picture position can be indexed.
std::u32string PictureEdit::buffer() const {
    QList<uint> ucs = text().toUcs4();
    std::u32string out;
    for (uint c : ucs) out.push_back(static_cast<char32_t>(c));
    out.resize(m_picture.length(), U' ');
    return out;
}

// A cursor beyond the buffer is clamped to its end.
void PictureEdit::setBuffer(const std::u32string& buffer, size_t cursor) {
    setText(QString::fromUcs4(buffer.data(), static_cast<qsizetype>(buffer.size())));
    setCursorPosition(static_cast<int>(std::min(cursor, buffer.size())));
}

// If the check itself triggers another validate or a focus change, the nested call returns true
// without running it again.
bool PictureEdit::validate() {
    if (!m_valid || m_validating) return true;
    m_validating = true;
    bool ok = m_valid();
    m_validating = false;
    return ok;
}

// A fresh number field is blanked and typing starts at place 0. Each character goes to the next
// editable place. A refusal from accept (0), or running out of buffer, beeps and drops the rest of
// the text.
void PictureEdit::typeText(const QString& text) {
    std::u32string buf = buffer();
    size_t pos = static_cast<size_t>(cursorPosition());
    if (m_fresh && m_picture.numeric()) buf.assign(buf.size(), U' '), pos = 0;
    m_fresh = false;
    for (uint ch : text.toUcs4()) {
        pos = m_picture.nextEditable(pos);
        char32_t c = pos < buf.size() ? m_picture.accept(pos, static_cast<char32_t>(ch)) : 0;
        if (c == 0) {
            QApplication::beep();
            break;
        }
        buf[pos] = c;
        pos = m_picture.nextEditable(pos + 1);
    }
    setBuffer(buf, pos);
}

// Blanks the nearest editable place before the cursor and moves the cursor there. If there is
// none, nothing happens.
void PictureEdit::eraseBack() {
    size_t pos = m_picture.previousEditable(static_cast<size_t>(cursorPosition()));
    if (pos == std::u32string::npos) return;
    std::u32string buf = buffer();
    buf[pos] = U' ';
    setBuffer(buf, pos);
}

// Only the run of editable places holding the cursor shifts. With "ABCDE" in places 0 to 4 and the
// cursor at 1, the result is "ACDE " with the cursor still at 1.
void PictureEdit::eraseHere() {
    std::u32string buf = buffer();
    size_t pos = static_cast<size_t>(cursorPosition());
    if (!m_picture.editable(pos)) return;
    // Within a run of editable positions the rest moves one to the left.
    size_t end = pos;
    while (end + 1 < buf.size() && m_picture.editable(end + 1)) ++end;
    for (size_t i = pos; i < end; ++i) buf[i] = buf[i + 1];
    buf[end] = U' ';
    setBuffer(buf, pos);
}

void PictureEdit::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_enterAction) m_enterAction();
        else moveOn();
        return;
    case Qt::Key_Backspace:
        eraseBack();
        return;
    case Qt::Key_Delete:
        eraseHere();
        return;
    // Moving the cursor ends freshness, so a number field is then edited in place instead of
    // cleared.
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        m_fresh = false;
        QLineEdit::keyPressEvent(e);
        return;
    default:
        break;
    }
    // Shift is allowed. Text starting below 0x20 (control characters) is not typed.
    bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !e->text().isEmpty() && e->text().at(0).unicode() >= 0x20) {
        typeText(e->text());
        return;
    }
    e->ignore();  // Escape, shortcuts: the dialog's
}

void PictureEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Only number fields become fresh.
    m_fresh = m_picture.numeric();
    // Typing starts at the first place. A click places the cursor after this
    // event, so for a click it is put back once the click is done; for the
    // keyboard it is done at once, before the next key can arrive.
    setCursorPosition(0);
    if (e->reason() == Qt::MouseFocusReason) QTimer::singleShot(0, this, [this] { setCursorPosition(0); });
}

void PictureEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A number field is reshaped on every leave, including focus moved by the program.
    if (m_picture.numeric()) setBuffer(m_picture.shape(buffer()), 0);
    Qt::FocusReason r = e->reason();
    bool byOperator = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
                      r == Qt::ShortcutFocusReason;
    // m_validating stops a leave caused by the check itself from running the check again.
    if (!byOperator || !m_valid || m_validating) return;
    if (validate()) {
        emit passed();
        return;
    }
    emit refused();
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });  // by the program: no check
}

// The focus is not moving here, so it can be set back at once instead of through a timer.
bool PictureEdit::leaveChecked() {
    if (m_picture.numeric()) setBuffer(m_picture.shape(buffer()), 0);
    if (validate()) {
        emit passed();
        return true;
    }
    emit refused();
    setFocus(Qt::OtherFocusReason);
    return false;
}

// ---- PictureView ----

PictureView::PictureView(const std::string& file, QSize size, QWidget* parent)
    : QLabel(parent), m_original(loadPicture(file, size)) {
    setPictureSize(size);
}

// An empty size is ignored. Scaling always starts from the original, ignoring aspect ratio, so
// repeated resizes do not compound the loss of quality.
void PictureView::setPictureSize(QSize size) {
    if (size.isEmpty()) return;
    setPixmap(m_original.size() == size ? m_original
                                        : m_original.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    setFixedSize(size);
}

// An empty action restores the default cursor.
void PictureView::setAction(std::function<void()> action) {
    m_action = std::move(action);
    setCursor(m_action ? handCursor() : QCursor());
}

void PictureView::setAfterPaint(std::function<void(QPainter&)> paint) { m_afterPaint = std::move(paint); }

// With an action, the press is consumed and not passed on to QLabel.
void PictureView::mousePressEvent(QMouseEvent* e) {
    if (m_action) m_action();
    else QLabel::mousePressEvent(e);
}

void PictureView::paintEvent(QPaintEvent* e) {
    // The label paints first, so afterPaint draws on top of the picture.
    QLabel::paintEvent(e);
    if (!m_afterPaint) return;
    QPainter p(this);
    m_afterPaint(p);
}

// ---- PictureButton ----

PictureButton::PictureButton(const std::string& file, const std::string& tooltip, QSize size, QWidget* parent)
    : QPushButton(parent) {
    setFixedSize(size);
    // The icon is 6 px smaller than the button in each direction, but at least 8 px. The icon size
    // is the smaller of picture and room, so a small picture is not enlarged.
    QSize iconSize(std::max(8, size.width() - 6), std::max(8, size.height() - 6));
    QPixmap pm = loadPicture(file, iconSize);
    setIcon(QIcon(pm));
    setIconSize(pm.size().boundedTo(iconSize));
    if (!tooltip.empty()) setToolTip(qs(tooltip));
    setCursor(handCursor());
}

}  // namespace mp
