// The toolkit's own dialogs run for the program (open file, folder, font, colour) behave as the desktop's common
// dialogs, on an Xvfb of its own under each window manager the program meets (openbox, icewm, fluxbox): a dialog
// opened over a window stays with it and out of the taskbar and pager, holds only that window (another window of the
// program takes a click and typed keys meanwhile, the owner neither) and hands its answer to the caller as before; a
// dialog with no owner keeps a taskbar entry of its own.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "platform/shell/ColorDialog.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/FolderBrowser.h"
#include "platform/windows/Afx.h"
#include "platform/windows/FontDialog.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "tests/support/XvfbHelper.h"

namespace {

using namespace testing_support;

// A top-level window that counts the clicks and keys it is given.
class CountingWnd : public CWnd {
public:
    BOOL Create(const CRect& rect) {
        return CreateEx(0, AfxRegisterWndClass(0), L"counting", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                        rect.Width(), rect.Height(), nullptr, nullptr);
    }
    CPoint Middle() const {
        CRect rect;
        GetWindowRect(&rect);
        return rect.CenterPoint();
    }
    int presses = 0;
    int keys = 0;
    int chars = 0;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint) { ++presses; }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keys; }
    afx_msg void OnChar(UINT, UINT, UINT) { ++chars; }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0x30, 0x90, 0xE0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_PAINT()
END_MESSAGE_MAP()

// A click near the point, never where the pointer already is (xdotool would wait for a move that never comes).
bool ClickNear(const CPoint& point) {
    static int clicks = 0;
    const int across = (clicks++ % 5) * 5 - 10;
    return RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x + across),
                       QString::number(point.y), QStringLiteral("click"), QStringLiteral("1")});
}

bool Type(const char* letter) {
    return RunXdotool({QStringLiteral("key"), QString::fromLatin1(letter)});
}

// Whether the window manager lists the window for a taskbar.
bool Listed(XWindow window) {
    const std::vector<XWindow> clients = ClientList();
    return std::find(clients.begin(), clients.end(), window) != clients.end() &&
           !HasNetState(window, "_NET_WM_STATE_SKIP_TASKBAR");
}

// A kind of dialog: how its callers run it over a window (or over none), what they read from it afterwards, and how a
// person answers it.
struct Kind {
    const char* what;
    std::function<std::wstring(CWnd* owner)> run;
    std::function<void(QDialog*)> answer;
    std::wstring expected;
};

std::vector<Kind> Kinds(const QString& folder) {
    const QString file = folder + QStringLiteral("/chosen.txt");
    const QString subfolder = folder + QStringLiteral("/받은 파일");
    std::vector<Kind> kinds;
    kinds.push_back({"open file",
                     [](CWnd* owner) {
                         CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"All Files(*.*)|*.*||", owner, 0,
                                            FALSE);
                         return dialog.DoModal() == IDOK ? dialog.GetPathName().str() : std::wstring(L"cancelled");
                     },
                     [folder](QDialog* dialog) {
                         // Named once the folder is listed, as a person types it (the dialog completes from the list).
                         auto* files = qobject_cast<QFileDialog*>(dialog);
                         auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                         auto* model = dialog->findChild<QFileSystemModel*>();
                         if (!files || !name) {
                             dialog->reject();
                             return;
                         }
                         files->setDirectory(folder);
                         WaitFor([&] { return !model || model->rowCount(model->index(folder)) >= 2; });
                         name->setText(QStringLiteral("chosen.txt"));
                         QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
                     },
                     file.toStdWString()});
    kinds.push_back({"folder",
                     [](CWnd* owner) {
                         wchar_t name[MAX_PATH] = {0};
                         BROWSEINFOW info;
                         info.hwndOwner = owner ? owner->m_hWnd : nullptr;
                         info.pszDisplayName = name;
                         info.lpszTitle = L"folder";
                         PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
                         wchar_t path[MAX_PATH] = {0};
                         const bool got = chosen && SHGetPathFromIDListW(chosen, path);
                         CoTaskMemFree(chosen);
                         return got ? std::wstring(path) : std::wstring(L"cancelled");
                     },
                     [subfolder](QDialog* dialog) {
                         // A name typed into the dialog meanwhile would be taken for the folder.
                         if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                             name->clear();
                         if (auto* files = qobject_cast<QFileDialog*>(dialog))
                             files->setDirectory(subfolder);
                         dialog->accept();
                     },
                     subfolder.toStdWString()});
    kinds.push_back({"font",
                     [](CWnd* owner) {
                         CHARFORMATW format{};
                         format.cbSize = sizeof(format);
                         format.yHeight = 10 * 20;
                         std::wcscpy(format.szFaceName, L"DejaVu Sans");
                         CFontDialog dialog(format, CF_SCREENFONTS, nullptr, owner);
                         if (dialog.DoModal() != IDOK)
                             return std::wstring(L"cancelled");
                         dialog.GetCharFormat(format);
                         return std::wstring(format.szFaceName) + L" " + std::to_wstring(format.yHeight / 20);
                     },
                     [](QDialog* dialog) {
                         QFont font(QStringLiteral("Liberation Sans"));
                         font.setPointSize(14);
                         if (auto* fonts = qobject_cast<QFontDialog*>(dialog))
                             fonts->setCurrentFont(font);
                         dialog->accept();
                     },
                     L"Liberation Sans 14"});
    kinds.push_back({"colour",
                     [](CWnd* owner) {
                         CColorDialog dialog(RGB(0, 0, 0), CC_RGBINIT, owner);
                         if (dialog.DoModal() != IDOK)
                             return std::wstring(L"cancelled");
                         wchar_t text[8];
                         std::swprintf(text, 8, L"%02X%02X%02X", GetRValue(dialog.GetColor()),
                                       GetGValue(dialog.GetColor()), GetBValue(dialog.GetColor()));
                         return std::wstring(text);
                     },
                     [](QDialog* dialog) {
                         if (auto* colours = qobject_cast<QColorDialog*>(dialog))
                             colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
                         dialog->accept();
                     },
                     L"123456"});
    return kinds;
}

std::string Where(const QRect& r) {
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// The window is taken in by the window manager, kept with the window it belongs to and out of the taskbar and pager.
void ExpectOwnedWindow(QWidget& shown, XWindow owner, const char* what) {
    const XWindow window = static_cast<XWindow>(shown.winId());
    ASSERT_TRUE(WaitForDesktop([&] { return WmState(window) == 1; })) << what << " was not taken in";
    // The toolkit asks for the activation of a window it shows once it hears of the mapping, which a busy machine
    // may hear after the window manager has mapped it: asked before the test's clicks, so that none comes after them.
    ASSERT_TRUE(WaitFor([&] { return shown.windowHandle() && shown.windowHandle()->isExposed(); }))
        << what << " was never shown on the screen";
    ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
    EXPECT_EQ(TransientFor(window), owner) << "not kept with the window it belongs to";
    EXPECT_FALSE(Listed(window)) << "listed for the taskbar";
    EXPECT_TRUE(HasNetState(window, "_NET_WM_STATE_SKIP_PAGER")) << "listed for the pager";
}

// The other window, with nothing counted yet, takes a click and then a typed key.
void ExpectTakesInput(CountingWnd& other) {
    ASSERT_TRUE(ClickNear(other.Middle()));
    EXPECT_TRUE(WaitFor([&] { return other.presses == 1; })) << "the other window took no click";
    ASSERT_TRUE(WaitForDesktop([&] { return InputFocus() == XWindowOf(other.m_hWnd); }))
        << "the other window did not take the keyboard";
    ASSERT_TRUE(Type("a"));
    ASSERT_TRUE(WaitFor([&] { return other.chars == 1; })) << "the other window took no typed key";
}

// The window a dialog is opened over and another window of the program, in the left column of the screen.
void ShowOwnerAndOther(CountingWnd& owner, CountingWnd& other) {
    ASSERT_TRUE(owner.Create(CRect(4, 10, 100, 130)));
    ASSERT_TRUE(other.Create(CRect(4, 200, 100, 320)));
    for (CountingWnd* wnd : {&owner, &other}) {
        const XWindow window = XWindowOf(wnd->m_hWnd);
        ASSERT_TRUE(WaitForDesktop([&] { return WmState(window) == 1; })) << "a window was not mapped";
    }
}

// While the dialog is up over the owner: it is the owner's and out of the taskbar; the other window takes a click and
// a typed key, the owner takes neither (a key typed after a click on it is heard before the other window's next one).
void CheckOwnedDialog(QDialog* dialog, CountingWnd& owner, CountingWnd& other) {
    const XWindow window = static_cast<XWindow>(dialog->winId());
    ASSERT_NO_FATAL_FAILURE(ExpectOwnedWindow(*dialog, XWindowOf(owner.m_hWnd), "the dialog"));
    EXPECT_TRUE(Listed(XWindowOf(owner.m_hWnd))) << "the owner left the taskbar";

    // Out of the way of the two windows, which stand in the left column of the screen (the colour dialog takes 522
    // pixels of the 640 at least).
    dialog->resize(std::max(dialog->minimumSizeHint().width(), 500), std::max(dialog->minimumSizeHint().height(), 380));
    dialog->move(110, 0);
    for (CountingWnd* wnd : {&owner, &other}) {
        const XWindow window = XWindowOf(wnd->m_hWnd);
        ASSERT_TRUE(WaitForDesktop([&] { return TopAt(QPoint(wnd->Middle().x, wnd->Middle().y)) == FrameOf(window); }))
            << "the dialog covers the windows: it stands at " << Where(dialog->frameGeometry());
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTakesInput(other));

    // A click on the owner brings the dialog forward, with the keyboard; a key that types nothing goes there then (so
    // that the dialog offers no completion for it).
    ASSERT_TRUE(ClickNear(owner.Middle()));
    EXPECT_TRUE(WaitForDesktop([&] { return InputFocus() == window; })) << "the dialog was not brought forward";
    ASSERT_TRUE(Type("F9"));
    ASSERT_TRUE(ClickNear(other.Middle()));
    ASSERT_TRUE(WaitForDesktop([&] { return InputFocus() == XWindowOf(other.m_hWnd); }))
        << "the other window did not take the keyboard again";
    ASSERT_TRUE(Type("c"));
    ASSERT_TRUE(WaitFor([&] { return other.chars == 2; })) << "the other window took no second key";
    EXPECT_EQ(owner.presses, 0) << "the owner took a click";
    EXPECT_EQ(owner.keys + owner.chars, 0) << "the owner took a typed key";
    EXPECT_TRUE(dialog->isVisible());
}

TEST(ToolkitDialogOnDisplay, HoldsOnlyItsOwnerStaysOutOfTheTaskbarAndAnswersItsCaller) {
    RunUnderEachWindowManager(QStringLiteral("ToolkitDialogXvfbHelper.*"));
}

TEST(ToolkitDialogXvfbHelper, HoldsOnlyItsOwner) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("chosen.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("받은 파일")));

    CountingWnd owner, other;
    ASSERT_NO_FATAL_FAILURE(ShowOwnerAndOther(owner, other));

    for (const Kind& kind : Kinds(folder.path())) {
        for (const bool owned : {true, false}) {
            SCOPED_TRACE(std::string(kind.what) + (owned ? " over a window" : " with no owner"));
            owner.presses = owner.keys = owner.chars = other.presses = other.keys = other.chars = 0;
            bool seen = false;
            // Looked at from inside the dialog's own run, then answered as a person would.
            QTimer::singleShot(0, [&] {
                QDialog* dialog = nullptr;
                seen = WaitFor([&] { return (dialog = ShownDialog()) != nullptr; });
                if (!dialog)
                    return;
                if (owned) {
                    CheckOwnedDialog(dialog, owner, other);
                } else {
                    const XWindow window = static_cast<XWindow>(dialog->winId());
                    EXPECT_TRUE(WaitForDesktop([&] { return WmState(window) == 1; })) << "not taken in";
                    EXPECT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
                    EXPECT_TRUE(Listed(window)) << "no taskbar entry of its own";
                }
                kind.answer(dialog);
            });
            // Nothing waits for a person: a dialog still up long after it was answered is cancelled.
            QTimer safety;
            safety.setSingleShot(true);
            QObject::connect(&safety, &QTimer::timeout, [] {
                if (QDialog* dialog = ShownDialog())
                    dialog->reject();
            });
            safety.start(200000);
            const std::wstring answer = kind.run(owned ? &owner : nullptr);
            EXPECT_TRUE(seen) << "the dialog never came up";
            EXPECT_EQ(answer, kind.expected) << "the caller did not get the answer";
            EXPECT_TRUE(owner.IsWindowEnabled());
            EXPECT_EQ(ShownDialog(), nullptr) << "the dialog stayed up";
            // A fault shows in the first kind; the others would only wait out the same deadlines.
            if (HasFailure())
                return;
        }
    }
}

// A box that a dialog shows from inside itself (the not-found warning of an open dialog, the question before a save
// dialog writes over a file) holds only that dialog, as the dialog holds only its owner: it stays above the dialog and
// out of the taskbar and pager, the other window takes a click and typed keys meanwhile, a click on the dialog or on
// its owner brings the box forward, the box's answer reaches the dialog, and the keyboard goes back to the dialog.
TEST(ToolkitDialogOnDisplay, BoxInsideADialogHoldsOnlyThatDialogAndAnswersIt) {
    RunUnderEachWindowManager(QStringLiteral("ToolkitBoxXvfbHelper.*"));
}

// Answers a file dialog: the name typed once the folder is listed, then accepted as Enter in the name field does.
// `meanwhile` runs inside a box the dialog shows then.
void NameAndAccept(QFileDialog& dialog, const QString& folder, const QString& name,
                   const std::function<void()>& meanwhile = {}) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(field);
    dialog.setDirectory(folder);
    WaitFor([&] { return !model || model->rowCount(model->index(folder)) >= 1; });
    field->setText(name);
    if (meanwhile)
        QTimer::singleShot(0, meanwhile);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
}

// While the box is up over the dialog over the owner.
void CheckHeldBox(QMessageBox* box, QFileDialog* dialog, CountingWnd& owner, CountingWnd& other) {
    const XWindow window = static_cast<XWindow>(box->winId());
    ASSERT_NO_FATAL_FAILURE(ExpectOwnedWindow(*box, static_cast<XWindow>(dialog->winId()), "the box"));
    EXPECT_FALSE(HasNetState(window, "_NET_WM_STATE_MODAL")) << "marked as holding the whole program";
    const QPoint boxMiddle = box->frameGeometry().center();
    EXPECT_TRUE(WaitForDesktop([&] { return TopAt(boxMiddle) == FrameOf(window); }))
        << "the box is not above the dialog";
    ASSERT_NO_FATAL_FAILURE(ExpectTakesInput(other));

    // A click on the dialog, away from the box, and one on the owner each bring the box forward with the keyboard.
    const QRect dialogArea = dialog->frameGeometry();
    const CPoint onDialog(dialogArea.left() + 30, dialogArea.bottom() - 30);
    ASSERT_FALSE(box->frameGeometry().contains(QPoint(onDialog.x, onDialog.y))) << Where(box->frameGeometry());
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString named = field ? field->text() : QString();
    for (const CPoint& point : {onDialog, owner.Middle()}) {
        ASSERT_TRUE(ClickNear(other.Middle()));
        ASSERT_TRUE(WaitForDesktop([&] { return InputFocus() == XWindowOf(other.m_hWnd); }));
        ASSERT_TRUE(ClickNear(point));
        EXPECT_TRUE(WaitForDesktop([&] { return InputFocus() == window; })) << "the box was not brought forward";
    }
    EXPECT_EQ(owner.presses, 0) << "the owner took a click";
    EXPECT_EQ(owner.keys + owner.chars, 0) << "the owner took a typed key";
    EXPECT_EQ(field ? field->text() : QString(), named) << "the dialog took input";
    EXPECT_TRUE(box->isVisible());
}

TEST(ToolkitBoxXvfbHelper, HoldsOnlyItsDialog) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("kept.txt"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CountingWnd owner, other;
    ASSERT_NO_FATAL_FAILURE(ShowOwnerAndOther(owner, other));

    struct Case {
        const char* what;
        bool open;
        const char* typed;  // the name that brings up the box
        // How a person answers the box: Enter takes its default button (OK, or "No" before writing over a file).
        bool yes;
        // What the dialog's caller gets: after a box that leaves the dialog up, the dialog is answered again with
        // the existing file's name (open) or cancelled (save).
        std::wstring expected;
    };
    const Case cases[] = {
        {"a name that does not exist in an open dialog", true, "nosuchfile", false, existing.toStdWString()},
        {"an existing name in a save dialog, written over", false, "kept.txt", true, existing.toStdWString()},
        {"an existing name in a save dialog, kept", false, "kept.txt", false, L"cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.presses = owner.keys = owner.chars = other.presses = other.keys = other.chars = 0;
        bool boxSeen = false;
        bool focusBack = false;
        bool answered = false;
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = nullptr;
            if (!WaitFor([&] { return (dialog = ShownDialog<QFileDialog>()) != nullptr; }))
                return;
            const XWindow dialogWindow = static_cast<XWindow>(dialog->winId());
            if (!WaitForDesktop([&] { return WmState(dialogWindow) == 1; }))
                return;
            dialog->resize(std::max(dialog->minimumSizeHint().width(), 500),
                           std::max(dialog->minimumSizeHint().height(), 380));
            dialog->move(110, 0);
            // Looked at from inside the box's own run, then answered as a person would.
            const auto whileBoxUp = [&] {
                QMessageBox* box = nullptr;
                boxSeen = WaitFor([&] { return (box = ShownDialog<QMessageBox>()) != nullptr; });
                if (!box)
                    return;
                CheckHeldBox(box, dialog, owner, other);
                const XWindow window = static_cast<XWindow>(box->winId());
                if (c.yes) {
                    box->button(QMessageBox::Yes)->click();
                } else if (!WaitForDesktop([&] { return InputFocus() == window; }) || !Type("Return")) {
                    box->reject();
                }
                focusBack = WaitForDesktop([&] { return InputFocus() == dialogWindow || !dialog->isVisible(); });
            };
            NameAndAccept(*dialog, folder.path(), QString::fromLatin1(c.typed), whileBoxUp);
            if (!dialog->isVisible())
                return;
            answered = true;
            EXPECT_TRUE(dialog->isEnabled()) << "the dialog stayed disabled";
            if (c.open)
                NameAndAccept(*dialog, folder.path(), QStringLiteral("kept.txt"));
            else
                dialog->reject();
        });
        // Nothing waits for a person: a dialog or box still up long after it was answered is cancelled.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        safety.start(200000);
        CFileDialog dialog(c.open, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"All Files(*.*)|*.*||",
                           &owner, 0, FALSE);
        const std::wstring answer = dialog.DoModal() == IDOK ? dialog.GetPathName().str() : std::wstring(L"cancelled");
        EXPECT_TRUE(boxSeen) << "the box never came up";
        EXPECT_TRUE(focusBack) << "the keyboard did not go back to the dialog";
        EXPECT_EQ(answered, c.open || !c.yes) << "the box's answer did not reach the dialog";
        EXPECT_EQ(answer, c.expected) << "the caller did not get the answer";
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(ShownDialog(), nullptr) << "a dialog stayed up";
        if (HasFailure())
            return;
    }
}

// A box minimised from the desktop (with its dialog, as a window manager does with a dialog's boxes) and brought back
// still holds the dialog: only the box's end lets the dialog go.
TEST(ToolkitDialog, ABoxMinimisedAndBroughtBackStillHoldsItsDialog) {
    CountingWnd owner;
    ASSERT_TRUE(owner.Create(CRect(4, 10, 100, 130)));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("kept.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    bool held = false;
    bool released = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        if (!WaitFor([&] { return (dialog = ShownDialog<QFileDialog>()) != nullptr; }))
            return;
        NameAndAccept(*dialog, folder.path(), QStringLiteral("nosuchfile"), [&] {
            QMessageBox* box = nullptr;
            if (!WaitFor([&] { return (box = ShownDialog<QMessageBox>()) != nullptr; }))
                return;
            box->showMinimized();
            Pump(20);
            box->showNormal();
            Pump(20);
            held = !dialog->isEnabled();
            box->accept();
        });
        released = dialog->isEnabled();
        dialog->reject();
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    safety.start(2 * kLeastWaitMs);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"All Files(*.*)|*.*||", &owner, 0, FALSE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(held) << "the box let go of the dialog once minimised";
    EXPECT_TRUE(released) << "the dialog stayed disabled after the box";
    EXPECT_TRUE(owner.IsWindowEnabled());
}

}  // namespace
