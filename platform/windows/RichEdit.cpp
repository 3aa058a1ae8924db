// The rich edit control's window procedure on a Qt text document. Every character, paragraph break and picture is
// one position. The document counts in UTF-16 units while wide text here holds whole characters, so positions are
// converted at the edge: a character position is an index into the window text (with "\r\n" taken as one).
// Pictures are image formats whose picture is a resource of the document and whose user value is a format property.
#include "platform/windows/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

using namespace platform::detail;

// Turns Win32 edit messages into operations on a Qt text widget and wraps those messages in a
// framework class. The framework class keeps no text or state here: its methods send a message,
// and the window procedure finds the widget through the window's record and works on its cursor
// and document. Event mask, text limit and background live in the window's extra slots, which the
// widget reads as well. WM_CREATE has to build the widget first; until then handlers find none and
// return neutral values. Typing, pasting, dropping, replacing and picture insertion all measure
// themselves against the same remaining room.
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace {

// Window extra offsets of the control's own state.
constexpr int kEventMask = 0;
// The slots lie 8 bytes apart because each holds a LONG_PTR, which is 8 bytes wide on a 64-bit
// build.
constexpr int kLimit = 8;
// Black is COLORREF 0, so the added 1 keeps a chosen black (stored as 1) apart from an unset slot.
constexpr int kBackground = 16;  // COLORREF + 1; 0 while the system colour is used
// Applies while the limit slot holds zero or less; see LimitOf.
constexpr int kDefaultLimit = 32767;
// The format property that carries a picture's user value.
constexpr int kUserValueProperty = QTextFormat::UserProperty + 1;

LONG_PTR Extra(HWND h, int offset) {
    return ::GetWindowLongPtrW(h, offset);
}
void SetExtra(HWND h, int offset, LONG_PTR v) {
    ::SetWindowLongPtrW(h, offset, v);
}

// An unset, zero or negative slot means the default limit. Larger values are capped at 0x7FFFFFFE
// so the result fits an int and the subtraction in RoomLeft starts from a valid number.
int LimitOf(HWND hwnd) {
    LONG_PTR limit = Extra(hwnd, kLimit);
    return limit > 0 ? static_cast<int>(std::min<LONG_PTR>(limit, 0x7FFFFFFE)) : kDefaultLimit;
}

// The number of whole characters in the first units UTF-16 units of text.
int CharactersIn(const QString& text, int units) {
    // Counts each unit except a low surrogate that completes a pair. For "a", one surrogate pair
    // and "b" (4 units), 3 units give 2 characters; an offset between the two halves also gives 2.
    // An unpaired half counts as one character.
    int characters = 0;
    for (int i = 0; i < units && i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate())
            ++characters;
    }
    return characters;
}

// The UTF-16 offset at which character number characters of text starts (the end when there are fewer).
int UnitsOf(const QString& text, int characters) {
    // The inverse of CharactersIn, stepping 2 units over a surrogate pair and 1 over anything
    // else. In "a", pair, "b", character 2 starts at unit 3. A count of zero or less gives 0, so
    // callers may pass unchecked numbers.
    int i = 0;
    for (int n = 0; n < characters && i < text.size(); ++n)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return i;
}

// A format for typed or inserted text: never a picture's, even next to a picture.
QTextCharFormat TextFormat(const QTextCursor& cursor) {
    // The cursor reports the format of the character before it, so right after a picture this is
    // an image format. Text inserted with that format would carry the picture's name and user
    // value; a blank format is used instead.
    QTextCharFormat format = cursor.charFormat();
    if (format.isImageFormat())
        return QTextCharFormat();
    return format;
}

// The document's text as the window text shows it: CR LF between paragraphs, a space for each picture.
QString WindowTextOf(const QTextDocument* doc) {
    // The raw text keeps paragraph separators and picture placeholders as single characters, which
    // the loop needs to recognise. The result is longer than the document by one unit per break:
    // "a", break, "b" is 3 positions but 4 characters of window text, so an offset into one isn't
    // an offset into the other.
    QString raw = doc->toRawText();
    QString text;
    text.reserve(raw.size() + raw.size() / 8);
    for (QChar ch : raw) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            text += QStringLiteral("\r\n");
        } else if (ch == QChar::ObjectReplacementCharacter) {
            text += QLatin1Char(' ');
        } else {
            text += ch;
        }
    }
    return text;
}

// Text given to the control: CR LF and lone CR become the document's paragraph breaks.
QString DocumentTextOf(LPCWSTR text) {
    // A null pointer counts as empty text.
    QString value = QString::fromWCharArray(text ? text : L"");
    // The pair must be replaced before the lone CR; the other way round, each CR LF would become
    // two paragraph breaks.
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return value;
}

void NotifyParent(HWND hwnd, WORD code) {
    HWND parent = ::GetParent(hwnd);
    if (!parent)
        return;
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// The Qt widget behind the window. It keeps the window handle to look up the limit, and its
// overrides send pasted and dropped text through InsertLimited. The using declaration opens the
// protected setViewportMargins to the window procedure, which needs it for EM_SETRECT.
class RichTextBox final : public QTextEdit {
public:
    explicit RichTextBox(HWND hwnd) : m_hwnd(hwnd) {}
    using QAbstractScrollArea::setViewportMargins;

    // Character positions from document positions.
    int CpOf(int position) const { return CharactersIn(document()->toRawText(), position); }
    // Measured in character positions, so a paragraph break or a picture adds one and a surrogate
    // pair adds one. The whole document is scanned on each call.
    int Length() const {
        const QString raw = document()->toRawText();
        return CharactersIn(raw, static_cast<int>(raw.size()));
    }

    // How many more positions typing or pasting may add: the limit less what stays after the selection goes.
    int RoomLeft() const {
        // With a limit of 10, 10 characters present and 3 of them selected, the result is 10 - (10
        // - 3) = 3. It can be negative, because WM_SETTEXT puts text in without applying the
        // limit; callers must treat anything at or below zero as full.
        const QTextCursor c = textCursor();
        return LimitOf(m_hwnd) - (Length() - (CpOf(c.selectionEnd()) - CpOf(c.selectionStart())));
    }

    // Inserts plain text at the selection, cut to the room the limit leaves; false when nothing changed.
    bool InsertLimited(QString text) {
        // The cut is made by characters and converted to units, so it can't split a surrogate
        // pair. The max turns negative room into an empty insertion.
        text.truncate(UnitsOf(text, std::max(RoomLeft(), 0)));
        QTextCursor c = textCursor();
        // Empty text with a selection still goes on, since inserting it deletes the selection, and
        // that counts as a change.
        if (text.isEmpty() && !c.hasSelection())
            return false;
        // insertText replaces the selection. textCursor() handed out a copy, so the moved cursor
        // must be set back for the widget's caret to follow.
        c.insertText(text, TextFormat(c));
        setTextCursor(c);
        return true;
    }

    // The selection as plain text: "\n" between paragraphs, a space for each picture.
    QString SelectedPlainText() const {
        // Qt returns a selection with U+2029 between paragraphs instead of newlines, hence the
        // replacements before the text leaves the control.
        QString text = textCursor().selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.replace(QChar::ObjectReplacementCharacter, QLatin1Char(' '));
        return text;
    }

protected:
    // Only text comes in from the clipboard, the selection or a drop: pictures and formatting stay out.
    bool canInsertFromMimeData(const QMimeData* source) const override { return source && source->hasText(); }
    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText())
            return;
        QString text = source->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Going through InsertLimited, rather than the base class, is what makes the limit hold
        // for text Qt delivers itself, such as a drop.
        InsertLimited(text);
    }
    QMimeData* createMimeDataFromSelection() const override {
        // Qt takes ownership of the returned object. Only text is set on it, so a dragged picture
        // leaves as a space.
        auto* data = new QMimeData();
        data->setText(SelectedPlainText());
        return data;
    }
    // The desktop's selection is not pasted with the middle button: text comes in only by the control's messages.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::MiddleButton) {
            // Accepting the event keeps Qt from offering it to the parent widget.
            e->accept();
            return;
        }
        QTextEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::MiddleButton) {
            e->accept();
            return;
        }
        QTextEdit::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Enter starts a paragraph whatever the modifiers; a line break inside a paragraph has no window text.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
            // QTextEdit would insert a line separator for Shift+Enter. The event is rebuilt
            // without Shift and otherwise unchanged, so auto-repeat and the other modifiers still
            // reach the base class.
            QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(), e->isAutoRepeat(),
                            static_cast<quint16>(e->count()));
            QTextEdit::keyPressEvent(&plain);
            // The base class judged the copy, so its verdict is carried back to the event Qt is
            // actually delivering.
            e->setAccepted(plain.isAccepted());
            return;
        }
        QTextEdit::keyPressEvent(e);
    }

private:
    HWND m_hwnd;
};

// Null when the window is no longer live, has no control yet or holds a control of another kind.
// Callers test for that before using the result.
RichTextBox* BoxOf(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return rec ? dynamic_cast<RichTextBox*>(rec->control) : nullptr;
}

// Tries the font set on the window, then the default GUI font, then Qt's own default, so a usable
// font comes back in each case.
QFont FontOfWindow(HWND hwnd) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    if (GdiFont* f = FontOf(font))
        return f->font;
    if (GdiFont* f = FontOf(DefaultGuiFont()))
        return f->font;
    return QFont();
}

// Calls f(position, user value) for every picture of the document, in the order of their positions.
template <typename F>
void ForEachPicture(const QTextDocument* doc, F&& f) {
    // The callback returns true to go on and false to stop the whole walk. Positions passed to it
    // are document units, not character positions, so a caller that reports them must convert with
    // CpOf.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Images without the user value property are passed over; InsertPicture sets it on
            // each picture it inserts.
            if (!format.isImageFormat() || !format.hasProperty(kUserValueProperty))
                continue;
            const auto user = static_cast<DWORD_PTR>(format.property(kUserValueProperty).toULongLong());
            // Pictures with equal formats may share a fragment: each of its characters is one picture.
            for (int i = 0; i < fragment.length(); ++i) {
                // A fragment at position 5 with length 2 yields two calls, for 5 and 6, both with
                // the same user value.
                if (!f(fragment.position() + i, user))
                    return;
            }
        }
    }
}

bool InsertPicture(RichTextBox* box, const RICHEDITPICTURE* picture) {
    // A picture takes one position, so it needs room for one. Room counts the selection as gone: a
    // full box with something selected still accepts a picture in its place.
    if (!picture || box->RoomLeft() <= 0)
        return false;
    GdiBitmap* bitmap = BitmapOf(picture->bitmap);
    if (!bitmap || bitmap->image.isNull())
        return false;
    // The serial is shared by all boxes and grows with each picture, so a new picture can't take
    // over the resource name of an earlier one.
    static quint64 s_serial = 0;
    const QUrl name(QStringLiteral("vorbel-picture:%1").arg(++s_serial));
    // The deep copy lets the caller delete its bitmap afterwards. The resource is added before the
    // image that names it, because the document finds the picture by that name.
    box->document()->addResource(QTextDocument::ImageResource, name, bitmap->image.copy());
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(bitmap->image.width());
    format.setHeight(bitmap->image.height());
    // Stored as a 64-bit unsigned value, so a pointer-sized user value survives; ForEachPicture
    // reads it back with toULongLong.
    format.setProperty(kUserValueProperty, QVariant::fromValue<qulonglong>(picture->user));
    QTextCursor c = box->textCursor();
    // The image enters the text as one object replacement character, replacing the selection. That
    // character is what the text conversions turn into a space.
    c.insertImage(format);
    // Text typed right after the picture is text, not another picture.
    box->setTextCursor(c);
    box->setCurrentCharFormat(TextFormat(c));
    return true;
}

void SetSelection(RichTextBox* box, LONG cpMin, LONG cpMax) {
    QTextCursor c = box->textCursor();
    if (cpMin < 0) {
        // A negative start removes the selection and leaves the caret at its end.
        c.setPosition(c.selectionEnd());
    } else {
        // A negative end means the end of the text, so (0, -1) selects everything. With "a", a
        // surrogate pair and "b", the range (1, 2) becomes units 1 to 3 and covers just the pair.
        const QString raw = box->document()->toRawText();
        const int end = cpMax < 0 ? static_cast<int>(raw.size()) : UnitsOf(raw, static_cast<int>(cpMax));
        // The first call drops the old selection and places the anchor; the second moves the caret
        // and keeps the anchor. Their order decides which end the caret is on.
        c.setPosition(UnitsOf(raw, static_cast<int>(cpMin)));
        c.setPosition(end, QTextCursor::KeepAnchor);
    }
    box->setTextCursor(c);
}

WORD SelectionType(RichTextBox* box) {
    const QTextCursor c = box->textCursor();
    if (!c.hasSelection())
        return SEL_EMPTY;
    // Cursor and walk both use document units here, so they compare directly. Returning false at
    // the end of the selection spares the rest of the document.
    int pictures = 0;
    ForEachPicture(box->document(), [&](int cp, DWORD_PTR) {
        if (cp >= c.selectionStart() && cp < c.selectionEnd())
            ++pictures;
        return cp < c.selectionEnd();
    });
    // Pictures occupy character positions too and are taken out to leave the text, in which
    // paragraph breaks count. Two letters and one picture give 3 - 1 = 2 characters, so the result
    // is SEL_TEXT | SEL_MULTICHAR | SEL_OBJECT, or 7.
    const int characters = box->CpOf(c.selectionEnd()) - box->CpOf(c.selectionStart()) - pictures;
    WORD type = 0;
    if (characters > 0)
        type |= SEL_TEXT;
    if (characters > 1)
        type |= SEL_MULTICHAR;
    if (pictures > 0)
        type |= SEL_OBJECT;
    if (pictures > 1)
        type |= SEL_MULTIOBJECT;
    return type;
}

// Line and page steps use the scroll bar's own step sizes, and the bar keeps its value within its
// range. Codes outside these six leave the position alone.
void Scroll(RichTextBox* box, UINT code) {
    QScrollBar* bar = box->verticalScrollBar();
    switch (code) {
        case SB_TOP:
            bar->setValue(bar->minimum());
            break;
        case SB_BOTTOM:
            bar->setValue(bar->maximum());
            break;
        case SB_LINEUP:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case SB_LINEDOWN:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case SB_PAGEUP:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case SB_PAGEDOWN:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        default:
            break;
    }
}

void CopySelection(RichTextBox* box) {
    // With nothing selected the clipboard keeps what it held.
    const QString text = box->SelectedPlainText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// The style is read anew for each message, so the ES_READONLY tests below follow a later style
// change. The widget's own read-only flag, scroll bar policies and wrapping are set from it in
// WM_CREATE. Messages that break out of the switch end in DefWindowProcW.
LRESULT CALLBACK RichEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    RichTextBox* box = BoxOf(hwnd);
    switch (message) {
        case WM_CREATE: {
            WindowRecord* rec = FindLive(hwnd);
            auto* edit = new RichTextBox(hwnd);
            edit->setFrameShape(QFrame::NoFrame);
            edit->setAcceptRichText(false);
            edit->setAcceptDrops(true);
            edit->setContextMenuPolicy(Qt::NoContextMenu);
            edit->setReadOnly((style & ES_READONLY) != 0);
            edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            edit->setLineWrapMode((style & ES_MULTILINE) ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
            // The initial text is set before textChanged is connected, so creating the control
            // sends no EN_CHANGE.
            edit->setPlainText(QString::fromStdWString(rec ? rec->text : std::wstring()));
            AttachControl(hwnd, edit);
            // Only the handle is captured, and it is checked on each signal because a change may
            // arrive when the window is no longer live. The mask is read at that moment too, so a
            // new mask counts from the next change.
            QObject::connect(edit, &QTextEdit::textChanged, [hwnd] {
                if (FindLive(hwnd) && (Extra(hwnd, kEventMask) & ENM_CHANGE))
                    NotifyParent(hwnd, EN_CHANGE);
            });
            return 0;
        }
        case WM_SETTEXT: {
            ::DefWindowProcW(hwnd, message, wParam, lParam);
            // Without a box, the default handling above is all that happens; WM_CREATE fills the
            // new box from the text in the window's record.
            if (!box)
                return TRUE;
            const QString value = DocumentTextOf(reinterpret_cast<LPCWSTR>(lParam));
            // Setting the text it already holds changes nothing (and reports nothing); a picture never equals text.
            QString current = box->document()->toRawText();
            current.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            if (current == value)
                return TRUE;
            BypassScope bypass;
            // The text goes in whole, whatever the limit. setPlainText also empties the undo
            // history.
            box->setPlainText(value);
            box->moveCursor(QTextCursor::End);
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            const int max = static_cast<int>(wParam);
            if (!buffer || max <= 0)
                return 0;
            const std::wstring text = box ? WindowTextOf(box->document()).toStdWString() : std::wstring();
            // The buffer size includes the terminator. For "a", CR LF, "bc" (5 characters) and a
            // size of 5, four characters are copied, the fifth place takes the zero and 4 is
            // returned.
            const int n = std::min(static_cast<int>(text.size()), max - 1);
            std::copy_n(text.begin(), n, buffer);
            buffer[n] = 0;
            return n;
        }
        // Counts UTF-16 units with each paragraph break as two, so it is an upper bound for what
        // WM_GETTEXT copies: a surrogate pair is 2 here but a single wide character there. The
        // terminator isn't included.
        case WM_GETTEXTLENGTH:
            return box ? static_cast<LRESULT>(WindowTextOf(box->document()).size()) : 0;
        case WM_SETFONT:
            ::DefWindowProcW(hwnd, message, wParam, lParam);
            // The default handling comes first because FontOfWindow asks the window for its font
            // again. The document gets the font as its default as well as the widget.
            if (box) {
                box->setFont(FontOfWindow(hwnd));
                box->document()->setDefaultFont(box->font());
            }
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // Only a multi-line box with ES_WANTRETURN claims all keys; otherwise Enter stays with
            // the dialog and its default button.
            if ((style & ES_MULTILINE) && (style & ES_WANTRETURN))
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case EM_EXSETSEL: {
            auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
            if (!box || !range)
                return 0;
            BypassScope bypass;
            SetSelection(box, range->cpMin, range->cpMax);
            // Returns the end actually reached, which is smaller than the one asked for when the
            // range runs past the text.
            return box->CpOf(box->textCursor().selectionEnd());
        }
        case EM_SETSEL:
            if (!box)
                return 0;
            {
                BypassScope bypass;
                // The casts keep the sign, so -1 arrives as a negative number and gets its special
                // meaning in SetSelection.
                SetSelection(box, static_cast<LONG>(static_cast<INT_PTR>(wParam)), static_cast<LONG>(lParam));
            }
            return 0;
        case EM_EXGETSEL: {
            auto* range = reinterpret_cast<CHARRANGE*>(lParam);
            if (!range)
                return 0;
            range->cpMin = box ? box->CpOf(box->textCursor().selectionStart()) : 0;
            range->cpMax = box ? box->CpOf(box->textCursor().selectionEnd()) : 0;
            return 0;
        }
        // Either pointer may be null. The packed return value has 16 bits per position, so
        // positions above 65535 are whole only through the pointers.
        case EM_GETSEL: {
            const int start = box ? box->CpOf(box->textCursor().selectionStart()) : 0;
            const int end = box ? box->CpOf(box->textCursor().selectionEnd()) : 0;
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            return MAKELONG(start, end);
        }
        case EM_REPLACESEL: {
            if (!box)
                return 0;
            BypassScope bypass;
            // ES_READONLY is not tested here, unlike in cut, paste and undo: the message also
            // replaces text in a read-only box. When nothing changed, the undo history stays.
            const bool changed = box->InsertLimited(DocumentTextOf(reinterpret_cast<LPCWSTR>(lParam)));
            // A replacement that cannot be undone leaves nothing before it to undo either.
            if (changed && !wParam)
                box->document()->clearUndoRedoStacks();
            return 0;
        }
        case EM_EXLIMITTEXT:
            // 0 restores the default limit.
            SetExtra(hwnd, kLimit, std::max<LONG_PTR>(static_cast<LONG_PTR>(lParam), 0));
            return 0;
        case EM_LIMITTEXT:
            // A zero stored here is read by LimitOf as the default limit too.
            SetExtra(hwnd, kLimit, static_cast<LONG_PTR>(wParam));
            return 0;
        case EM_GETLIMITTEXT:
            return LimitOf(hwnd);
        case EM_SETEVENTMASK: {
            const LONG_PTR old = Extra(hwnd, kEventMask);
            // The cast through DWORD drops the upper half of lParam, so a sign-extended mask
            // doesn't leave stray bits in the slot.
            SetExtra(hwnd, kEventMask, static_cast<LONG_PTR>(static_cast<DWORD>(lParam)));
            return old;
        }
        case EM_GETEVENTMASK:
            return Extra(hwnd, kEventMask);
        case EM_SETBKGNDCOLOR: {
            const LONG_PTR old = Extra(hwnd, kBackground);
            // The old colour is worked out before the slot is overwritten: a stored 1 means black,
            // a stored 0 means the system's window colour as it is now.
            const COLORREF previous = old ? static_cast<COLORREF>(old - 1) : ::GetSysColor(COLOR_WINDOW);
            const COLORREF colour = wParam ? ::GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
            // A non-zero wParam selects the system colour and lParam is ignored.
            SetExtra(hwnd, kBackground, wParam ? 0 : static_cast<LONG_PTR>(colour) + 1);
            if (box) {
                QPalette palette = box->palette();
                // Base is the palette role QTextEdit paints its background with.
                palette.setColor(QPalette::Base, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
                box->setPalette(palette);
            }
            return static_cast<LRESULT>(previous);
        }
        case EM_SETRECT: {
            auto* r = reinterpret_cast<const RECT*>(lParam);
            if (!box)
                return 0;
            RECT client{};
            ::GetClientRect(hwnd, &client);
            // A null rectangle gives the text the whole client area again.
            if (!r) {
                box->setViewportMargins(0, 0, 0, 0);
                return 0;
            }
            // The rectangle becomes distances from the client edges: in a 200 x 100 client area,
            // (5, 5, 190, 95) gives margins of 5, 5, 10 and 5. The margins stay fixed when the
            // window is resized later, so the text area grows with it. Edges outside the client
            // area count as 0.
            box->setViewportMargins(std::max<int>(r->left, 0), std::max<int>(r->top, 0),
                                    std::max<int>(client.right - r->right, 0),
                                    std::max<int>(client.bottom - r->bottom, 0));
            return 0;
        }
        case EM_SELECTIONTYPE:
            return box ? SelectionType(box) : SEL_EMPTY;
        case EM_LINESCROLL:
            if (box) {
                QScrollBar* bar = box->verticalScrollBar();
                // The bar counts pixels, so lines are multiplied by the line height: 3 lines of 16
                // pixels move it by 48, and a negative count scrolls up. The horizontal count in
                // wParam isn't used.
                bar->setValue(bar->value() + static_cast<int>(lParam) * box->fontMetrics().lineSpacing());
            }
            return TRUE;
        case EM_SCROLLCARET:
            if (box)
                box->ensureCursorVisible();
            return 0;
        case EM_REQUESTRESIZE: {
            if (!box || !(Extra(hwnd, kEventMask) & ENM_REQUESTRESIZE))
                return 0;
            HWND parent = ::GetParent(hwnd);
            if (!parent)
                return 0;
            REQRESIZE request{};
            request.nmhdr.hwndFrom = hwnd;
            request.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd));
            request.nmhdr.code = EN_REQUESTRESIZE;
            ::GetClientRect(hwnd, &request.rc);
            // The rectangle keeps the current width and position and takes the document's full
            // height. The box doesn't resize itself; that is left to the parent. The parent must
            // read the request during the call, since it lives on this stack frame.
            request.rc.bottom = request.rc.top + static_cast<LONG>(box->document()->size().height());
            ::SendMessageW(parent, WM_NOTIFY, request.nmhdr.idFrom, reinterpret_cast<LPARAM>(&request));
            return 0;
        }
        case WM_VSCROLL:
            if (box)
                Scroll(box, LOWORD(wParam));
            return 0;
        case EM_GETLINECOUNT:
            // Counts paragraphs, so one that wraps over several rows counts once. An empty
            // document has one.
            return box ? box->document()->blockCount() : 1;
        case EM_CANUNDO:
            return box && box->document()->isUndoAvailable();
        case EM_CANREDO:
            return box && box->document()->isRedoAvailable();
        case EM_UNDO:
        case WM_UNDO:
        case EM_REDO:
            // A read-only box refuses. TRUE is returned even if the history was empty; EM_CANUNDO
            // and EM_CANREDO tell whether there is a step to take.
            if (!box || (style & ES_READONLY))
                return FALSE;
            {
                BypassScope bypass;
                message == EM_REDO ? box->redo() : box->undo();
            }
            return TRUE;
        case EM_EMPTYUNDOBUFFER:
            if (box)
                box->document()->clearUndoRedoStacks();
            return 0;
        case WM_COPY:
            if (box)
                CopySelection(box);
            return 0;
        case WM_CUT:
            if (!box || (style & ES_READONLY))
                return 0;
            // The copy must come before the fall-through, which removes the selection.
            CopySelection(box);
            [[fallthrough]];
        case WM_CLEAR:
            // WM_CLEAR enters here directly, without the test made for WM_CUT, so the style is
            // checked again.
            if (box && !(style & ES_READONLY)) {
                BypassScope bypass;
                QTextCursor c = box->textCursor();
                c.removeSelectedText();
                box->setTextCursor(c);
            }
            return 0;
        case WM_PASTE:
            if (box && !(style & ES_READONLY)) {
                BypassScope bypass;
                QString text = QGuiApplication::clipboard()->text();
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                box->InsertLimited(text);
            }
            return 0;
        case EM_INSERTPICTURE:
            if (!box || (style & ES_READONLY))
                return FALSE;
            {
                BypassScope bypass;
                return InsertPicture(box, reinterpret_cast<const RICHEDITPICTURE*>(lParam)) ? TRUE : FALSE;
            }
        case EM_GETOBJECTCOUNT: {
            int count = 0;
            if (box)
                ForEachPicture(box->document(), [&](int, DWORD_PTR) { return ++count, true; });
            return count;
        }
        case EM_GETOBJECTINFO: {
            auto* object = reinterpret_cast<RICHEDITOBJECT*>(lParam);
            if (!box || !object)
                return FALSE;
            int index = 0;
            bool found = false;
            ForEachPicture(box->document(), [&](int position, DWORD_PTR user) {
                // For index 1, the first picture compares 0 and goes on, the second compares 1 and
                // is reported. An index that is negative or too large matches nothing: the result
                // is FALSE and the caller's object stays untouched.
                if (index++ != static_cast<int>(wParam))
                    return true;
                object->cp = box->CpOf(position);
                object->user = user;
                found = true;
                return false;
            });
            return found ? TRUE : FALSE;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // The editing keys go through the control's own messages, so its limit and text-only clipboard apply.
            if (RunEditKeyCommand(hwnd, EditCommandOfKeyDown(message, wParam)))
                return 0;
            break;
        }
        case WM_CHAR: {
            // Qt types the character when it handles the key; a full control refuses what would add a position.
            const bool adds = wParam >= 0x20 || wParam == L'\r' || wParam == L'\t';
            // Backspace and other control characters pass even when the box is full, so the user
            // can still delete. With a selection there is room, and typing replaces it.
            if (adds && wParam != 0x7F && !(style & ES_READONLY) && box && box->RoomLeft() <= 0) {
                ::MessageBeep(0);
                return 0;
            }
            MarkPassToControl();
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (::GetFocus() != hwnd)
                ::SetFocus(hwnd);
            MarkPassToControl();
            return 0;
        case WM_ENABLE:
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::detail {

void RegisterRichEditClass() {
    // CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK, which the procedure handles
    // beside the single click.
    RegisterBuiltInClass(RICHEDIT_CLASSW, &RichEditProc, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_IBEAM), nullptr, 64);
}

// Judged by the attached widget rather than the class name, so it is false until WM_CREATE has
// attached one.
bool IsRichEditControl(HWND hwnd) {
    return BoxOf(hwnd) != nullptr;
}

int RichEditRoomLeft(HWND hwnd) {
    RichTextBox* box = BoxOf(hwnd);
    // Zero for a window that isn't a rich edit; for a real one the value may also be negative, as
    // RoomLeft explains.
    return box ? box->RoomLeft() : 0;
}

}  // namespace platform::detail

HRESULT RevokeDragDrop(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec)
        return E_FAIL;
    if (rec->control) {
        // Reverses what WM_CREATE turned on. A scroll area receives drops on its viewport, a
        // widget of its own, so both have to be switched off.
        rec->control->setAcceptDrops(false);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(rec->control))
            area->viewport()->setAcceptDrops(false);
    }
    if (rec->clientWidget)
        rec->clientWidget->setAcceptDrops(false);
    return S_OK;
}

// ---- CRichEditCtrl ----

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // No window text is passed, so the box starts empty.
    return CWnd::Create(RICHEDIT_CLASSW, nullptr, style, rect, parent, id);
}
void CRichEditCtrl::SetSel(long start, long end) {
    CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
    SetSel(range);
}
void CRichEditCtrl::SetSel(CHARRANGE& range) {
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}
void CRichEditCtrl::GetSel(long& start, long& end) const {
    // Starts at zero so that both results are defined even if the message leaves the range alone.
    CHARRANGE range{0, 0};
    GetSel(range);
    start = range.cpMin;
    end = range.cpMax;
}
void CRichEditCtrl::GetSel(CHARRANGE& range) const {
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
}
void CRichEditCtrl::ReplaceSel(LPCTSTR text, BOOL canUndo) {
    // With canUndo FALSE, the default, a replacement that changes something also wipes the earlier
    // undo steps.
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}
void CRichEditCtrl::LimitText(long max) {
    SendMessage(EM_EXLIMITTEXT, 0, max);
}
DWORD CRichEditCtrl::SetEventMask(DWORD mask) {
    // Replaces the whole mask and returns the previous one. To add one bit, combine it with
    // GetEventMask first.
    return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask));
}
DWORD CRichEditCtrl::GetEventMask() const {
    return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK));
}
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL systemColor, COLORREF color) {
    return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(systemColor), color));
}
void CRichEditCtrl::SetRect(LPCRECT rect) {
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect));
}
WORD CRichEditCtrl::GetSelectionType() const {
    return static_cast<WORD>(SendMessage(EM_SELECTIONTYPE));
}
BOOL CRichEditCtrl::LineScroll(int lines, int chars) {
    return static_cast<BOOL>(SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines));
}
void CRichEditCtrl::RequestResize() {
    // The answer isn't a return value: it comes as EN_REQUESTRESIZE to the parent before this call
    // returns, and only if the mask holds ENM_REQUESTRESIZE.
    SendMessage(EM_REQUESTRESIZE);
}
long CRichEditCtrl::GetTextLength() const {
    // Measures the window text, where a paragraph break counts as two, so the result isn't a valid
    // end position for SetSel in a text of several paragraphs.
    return static_cast<long>(SendMessage(WM_GETTEXTLENGTH));
}
void CRichEditCtrl::Copy() {
    SendMessage(WM_COPY);
}
void CRichEditCtrl::Cut() {
    SendMessage(WM_CUT);
}
void CRichEditCtrl::Paste() {
    SendMessage(WM_PASTE);
}
void CRichEditCtrl::Clear() {
    SendMessage(WM_CLEAR);
}
BOOL CRichEditCtrl::Undo() {
    return static_cast<BOOL>(SendMessage(EM_UNDO));
}
BOOL CRichEditCtrl::CanUndo() const {
    return static_cast<BOOL>(SendMessage(EM_CANUNDO));
}
void CRichEditCtrl::EmptyUndoBuffer() {
    SendMessage(EM_EMPTYUNDOBUFFER);
}
BOOL CRichEditCtrl::InsertPicture(HBITMAP bitmap, DWORD_PTR user) {
    // A local is enough, because the message is handled before SendMessage returns and the picture
    // is copied by then.
    RICHEDITPICTURE picture{bitmap, user};
    return static_cast<BOOL>(SendMessage(EM_INSERTPICTURE, 0, reinterpret_cast<LPARAM>(&picture)));
}
int CRichEditCtrl::GetObjectCount() const {
    return static_cast<int>(SendMessage(EM_GETOBJECTCOUNT));
}
BOOL CRichEditCtrl::GetObjectInfo(int index, RICHEDITOBJECT& object) const {
    return static_cast<BOOL>(
        SendMessage(EM_GETOBJECTINFO, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&object)));
}
