/*
 * Maps a component-style form framework onto Qt widgets. TScreen answers screen size, fonts and
 * the active form, and sets an override cursor from built-in shapes or images registered by index.
 * TCustomForm builds a top-level QWidget whose vertical layout holds an optional menu bar above a
 * client widget, keeps bounds and window state in step with the toolkit's resize and move reports,
 * and hands activation back through a shared list of form serials. ShowModal runs its own event
 * loop until a result or hiding ends it. TScrollBox wraps a QScrollArea sized from two
 * TControlScrollBar objects.
 */
#include "platform/kernel/Forms.h"

#include "platform/kernel/Accessibility.h"
#include "platform/kernel/Application.h"
#include "platform/core/Menus.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/kernel/QtControls.h"
#include "platform/core/Services.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Custom cursors registered by SetCursorImage, keyed by index; a function-local static, so it is
// built on first use.
std::map<int, QCursor> &CursorImages()
{
    static std::map<int, QCursor> images;
    return images;
}

} // namespace

// Positive values look up registered images and fall back to the arrow when that index was never
// registered; all other values go through the switch to the nearest Qt shape, and anything
// unlisted gets the arrow.
QCursor QtCursor(TCursor cursor)
{
    if (cursor > 0) {
        auto it = CursorImages().find(cursor);
        if (it != CursorImages().end())
            return it->second;
        return QCursor(Qt::ArrowCursor);
    }
    switch (cursor) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

// ---------------------------------------------------------------- TScreen

TScreen &Screen()
{
    static TScreen screen;
    return screen;
}

// Keeps one override cursor of its own on Qt's stack: the previous one is popped before the new
// one is pushed, and crDefault pushes none, so repeated calls stay balanced. Without a
// QApplication only the stored value changes.
void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == cursor_)
        return;
    if (cursor_ != crDefault && QApplication::instance())
        QApplication::restoreOverrideCursor();
    cursor_ = cursor;
    if (cursor_ != crDefault && QApplication::instance())
        QApplication::setOverrideCursor(QtCursor(cursor_));
}

// Builds the image from text rows: 'X' paints opaque black, 'o' opaque white, and any other
// character stays transparent. The width is the longest row, so shorter rows end in transparent
// pixels; an empty list still gives a 1x1 image. For example rows {"XX", "o"} give a 2x2 image
// whose lower-right pixel is transparent. Registering an index again replaces its cursor.
void TScreen::SetCursorImage(int index, const std::vector<std::string> &rows, int hotX, int hotY)
{
    int height = static_cast<int>(rows.size());
    int width = 0;
    for (const std::string &row : rows)
        width = std::max(width, static_cast<int>(row.size()));
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < static_cast<int>(rows[static_cast<size_t>(y)].size()); ++x) {
            char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (c == 'X')
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            else if (c == 'o')
                image.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    CursorImages()[index] = QCursor(QPixmap::fromImage(image), hotX, hotY);
}

bool TScreen::HasCursorImage(int index) const
{
    return CursorImages().count(index) > 0;
}

int TScreen::Width() const
{
    // This is the primary screen's full geometry; when Qt reports no primary screen, the platform
    // services supply the figure.
    QScreen *screen = QApplication::primaryScreen();
    return screen ? screen->geometry().width() : Services().SystemMetric(0);
}

int TScreen::Height() const
{
    QScreen *screen = QApplication::primaryScreen();
    return screen ? screen->geometry().height() : Services().SystemMetric(1);
}

std::vector<std::string> TScreen::Fonts() const
{
    return Services().FontNames();
}

TCustomForm *TScreen::ActiveForm() const
{
    // Gives nullptr when no window is active or when the control linked to the active window is
    // not a form.
    QWidget *active = QApplication::activeWindow();
    return active ? dynamic_cast<TCustomForm *>(TWidgetLink::ControlOf(active)) : nullptr;
}

// ---------------------------------------------------------------- TCustomForm

namespace {

// The forms in the order they were last made the active window, the latest
// last (serial numbers; a form leaves when it is freed). Never freed itself:
// the application frees its forms at exit, after statics made later than it.
std::vector<std::uint64_t> &ActivationOrder()
{
    // Serials are stored rather than pointers, so a freed form shows up as FindBySerial finding
    // nothing.
    static auto *order = new std::vector<std::uint64_t>;
    return *order;
}

// The active window `gone` has been hidden: the form active before it that
// is still shown and not minimised is made active again, as the window
// system gives the activation back to the window a dialog or an owned window
// came from (whatever other windows it shows meanwhile, such as a progress
// window); its keyboard goes back to its active control then.
void ActivateFormBefore(const TCustomForm &gone)
{
    std::vector<std::uint64_t> &order = ActivationOrder();
    while (!order.empty()) {
        const std::uint64_t serial = order.back();
        auto *form = dynamic_cast<TCustomForm *>(TControl::FindBySerial(serial));
        QWidget *window = form && form->HandleAllocated() ? form->Link()->Widget() : nullptr;
        // The gone form, freed forms, forms without a window and hidden ones are popped for good;
        // a form shown again re-enters the list through WindowActivated.
        if (serial == gone.Serial() || !window || !window->isVisible()) {
            order.pop_back();
            continue;
        }
        // A minimised form ends the search without being activated, so the walk never reaches
        // older forms behind it.
        if (!window->isMinimized())
            window->activateWindow();
        return;
    }
}

} // namespace

TCustomForm::TCustomForm(TComponent *owner) : TWinControl(owner)
{
    // The form starts hidden; its window is made when it is shown, through VisibleChanged's
    // HandleNeeded.
    TControl::SetVisible(false);
}

TCustomForm::~TCustomForm()
{
    // Clearing the menu first removes its OnChange hook, which captures this form, so a later
    // change to the menu cannot call into the freed form.
    SetMenu(nullptr);
    // A form freed while it is the active window leaves as a hidden one does.
    if (HandleAllocated() && QApplication::activeWindow() == Link()->Widget()) {
        Link()->Widget()->hide();
        ActivateFormBefore(*this);
    }
    // The serial leaves the list in every case, even after ActivateFormBefore has popped it, since
    // erasing a missing value does nothing.
    std::erase(ActivationOrder(), Serial());
}

void TCustomForm::Notification(TComponent *component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // When the menu component is freed, its pointer is dropped and RebuildMenuBar, seeing no menu,
    // deletes the bar.
    if (operation == TOperation::opRemove && component == menu_) {
        menu_ = nullptr;
        RebuildMenuBar();
    }
}

void TCustomForm::DestroyHandle()
{
    // The state is read from the widget before it goes, so it survives in windowState_ and
    // InitializeHandle applies it to the next window.
    windowState_ = WindowState();
    menuBar_ = nullptr; // a child of the window, freed with it
    TWinControl::DestroyHandle();
}

// Zero without a menu, the bar's own size hint once the bar exists, and otherwise, before the
// window exists, a figure from the platform services.
int TCustomForm::MenuHeight() const
{
    if (!menu_)
        return 0;
    if (menuBar_)
        return static_cast<QMenuBar *>(menuBar_)->sizeHint().height();
    return Services().SystemMetric(15);
}

// Moves the OnChange hook and the free notification from the old menu to the new one, then
// rebuilds the bar at once and realigns the controls.
void TCustomForm::SetMenu(TMainMenu *menu)
{
    if (menu_ == menu)
        return;
    if (menu_) {
        menu_->Items()->OnChange = nullptr;
        RemoveFreeNotification(menu_);
    }
    menu_ = menu;
    if (menu_) {
        FreeNotification(menu_);
        menu_->Items()->OnChange = [this](TMenuItem *) { ScheduleMenuRebuild(); };
    }
    RebuildMenuBar();
    Realign();
}

// Menu changes often come from a menu command's own handler; the bar is rebuilt
// after the handler has returned, never under the action that is running.
void TCustomForm::ScheduleMenuRebuild()
{
    // Several changes before the queued call runs make one rebuild; without a window there is no
    // bar, and InitializeHandle builds it later.
    if (menuRebuildPending_ || !HandleAllocated())
        return;
    menuRebuildPending_ = true;
    // The serial, not this, is captured, so a form freed before the queued call runs is simply not
    // found.
    std::uint64_t serial = Serial();
    QMetaObject::invokeMethod(Link()->Widget(), [serial] {
        if (auto *form = dynamic_cast<TCustomForm *>(TControl::FindBySerial(serial))) {
            form->menuRebuildPending_ = false;
            form->RebuildMenuBar();
        }
    }, Qt::QueuedConnection);
}

// Deletes the bar when the menu is gone; otherwise makes the bar once, at the top of the window's
// layout above the client, and refills it from the menu's items on every call.
void TCustomForm::RebuildMenuBar()
{
    if (!HandleAllocated())
        return;
    auto *bar = static_cast<QMenuBar *>(menuBar_);
    if (!menu_) {
        delete bar;
        menuBar_ = nullptr;
        return;
    }
    if (!bar) {
        bar = NewQtMenuBar(Link()->Widget());
        // The cast relies on CreateHandle having given the outer widget a QVBoxLayout.
        static_cast<QVBoxLayout *>(Link()->Widget()->layout())->insertWidget(0, bar);
        menuBar_ = bar;
    }
    FillQtMenuBar(*bar, *menu_->Items());
}

bool TCustomForm::ToggleMenuKeyboardMode()
{
    auto *bar = static_cast<QMenuBar *>(menuBar_);
    // With no shown bar the request goes to the window-menu mode; a disabled form returns false
    // and leaves the bar alone.
    if (!bar || !bar->isVisible())
        return ToggleWindowMenuMode();
    if (!Enabled())
        return false;
    ToggleMenuBarKeyboardMode(*bar);
    return true;
}

bool TCustomForm::ToggleWindowMenuMode()
{
    auto *bar = static_cast<QMenuBar *>(menuBar_);
    // Only an enabled form whose bar is absent or hidden flips windowMenuMode_; the return says
    // whether it did.
    if ((bar && bar->isVisible()) || !Enabled())
        return false;
    windowMenuMode_ = !windowMenuMode_;
    return true;
}

void TCustomForm::EndMenuKeyboardMode()
{
    // Both modes end; the bar's keyboard mode is ended only when a bar exists.
    windowMenuMode_ = false;
    if (auto *bar = static_cast<QMenuBar *>(menuBar_))
        EndMenuBarKeyboardMode(*bar);
}

bool TCustomForm::OpenMenuTitle(char32_t ch)
{
    auto *bar = static_cast<QMenuBar *>(menuBar_);
    // Returns whether the bar opened a title for ch; false with no shown bar or a disabled form.
    if (!bar || !bar->isVisible() || !Enabled())
        return false;
    return OpenMenuBarTitle(*bar, ch);
}

void TCustomForm::SetWindowState(TWindowState state)
{
    // The state is stored first, so a form without a window keeps it for InitializeHandle.
    windowState_ = state;
    if (!HandleAllocated())
        return;
    QWidget *w = Link()->Widget();
    if (state == wsMaximized)
        w->setWindowState(Qt::WindowMaximized);
    else if (state == wsMinimized)
        w->setWindowState(Qt::WindowMinimized);
    else
        w->setWindowState(Qt::WindowNoState);
}

void TCustomForm::CreateHandle()
{
    // The outer widget is the top-level window and link_'s widget; the client TQtWindow below it
    // holds the controls and, with stretch factor 1, takes all the height the menu bar leaves.
    auto *outer = new QWidget(nullptr);
    auto *layout = new QVBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *client = new TQtWindow(this, outer);
    layout->addWidget(client, 1);
    link_ = std::make_unique<TWidgetLink>(this, outer, client);
    if (borderStyle_ == bsNone)
        outer->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    else if (borderStyle_ == bsDialog)
        // A dialog's border: a title and a close button, neither minimised nor maximised.
        outer->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    else if (borderStyle_ == bsSingle)
        outer->setWindowFlags(Qt::Dialog);
    // Stay-on-top is added after the border flags because setWindowFlags replaces every flag set
    // before it.
    if (formStyle_ == fsStayOnTop)
        outer->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (formStyle_ == style)
        return;
    formStyle_ = style;
    if (!HandleAllocated())
        return;
    // Without a window, CreateHandle reads formStyle_ when it makes one.
    SetStaysOnTop(*Link()->Widget(), style == fsStayOnTop);
}

void TCustomForm::InitializeHandle()
{
    QWidget *outer = Link()->Widget();
    // syncing_ keeps the resize and move below from coming back through WindowResized and
    // WindowMoved and overwriting the form's bounds.
    syncing_ = true;
    outer->setWindowTitle(QStr(Caption()));
    outer->setFont(ToQFont(Font()));
    if (menu_)
        RebuildMenuBar();
    int left = Left(), top = Top();
    const TCustomForm *main = Application().MainForm();
    // Centring over the main form needs a different main form that has a window; otherwise
    // poMainFormCenter centres on the primary screen. For example a 400x300 form over a main form
    // at (100, 50) sized 800x600 goes to (300, 200).
    if (position_ == poMainFormCenter && main && main != this && main->HandleAllocated()) {
        left = main->Left() + (main->Width() - Width()) / 2;
        top = main->Top() + (main->Height() - Height()) / 2;
    } else if (position_ == poScreenCenter || position_ == poMainFormCenter) {
        left = (Screen().Width() - Width()) / 2;
        top = (Screen().Height() - Height()) / 2;
    }
    // The size is pinned before the resize, so a fixed border cannot be resized from the start.
    KeepFixedSize();
    outer->resize(Width(), Height());
    outer->move(left, top);
    syncing_ = false;
    // The state is applied after syncing_ is cleared, so the resize a maximise causes can reach
    // WindowResized and update the form's bounds.
    if (windowState_ != wsNormal)
        SetWindowState(windowState_);
}

// Dialog and single borders are fixed: KeepFixedSize pins their window to the form's size.
bool TCustomForm::FixedSize() const { return borderStyle_ == bsDialog || borderStyle_ == bsSingle; }

// A modal form reports the dialog role even with a sizeable border.
int TCustomForm::AccessibleRole() const { return FixedSize() || modal_ ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_WINDOW; }

// The window system lets nobody resize (or maximise) a window whose smallest
// and largest sizes are its size.
void TCustomForm::KeepFixedSize()
{
    if (FixedSize() && HandleAllocated())
        Link()->Widget()->setFixedSize(Width(), Height());
}

void TCustomForm::BoundsChanged()
{
    // The fixed size is updated before the base class resizes the window, since the old minimum
    // and maximum would otherwise hold it at its former size.
    KeepFixedSize();
    TWinControl::BoundsChanged();
}

void TCustomForm::SetText(const std::string &text)
{
    TWinControl::SetText(text);
    // The caption is also the window title.
    if (HandleAllocated())
        Link()->Widget()->setWindowTitle(QStr(text));
}

void TCustomForm::WindowActivated()
{
    std::vector<std::uint64_t> &order = ActivationOrder();
    // Any earlier entry of this form is removed so each form appears once, the latest activation
    // last; then the keyboard goes to its remembered control.
    order.erase(std::remove(order.begin(), order.end(), Serial()), order.end());
    order.push_back(Serial());
    GiveKeyboardToActiveControl();
}

TWinControl *TCustomForm::ActiveControl() const
{
    // The remembered control is stored by serial, so a freed one reads as nullptr; so does one
    // that now lies under another form, found by walking up to the nearest form.
    auto *control = dynamic_cast<TWinControl *>(TControl::FindBySerial(activeControl_));
    TControl *form = control;
    while (form && !dynamic_cast<TCustomForm *>(form))
        form = form->Parent();
    return form == this ? control : nullptr;
}

void TCustomForm::GiveKeyboardToActiveControl()
{
    TWinControl *active = ActiveControl();
    // Gives up when the control or any parent is disabled, when the menu bar holds the focus, or
    // when the focus already lies inside the active control, so a repeated activation does not
    // refocus it.
    if (!active || !HandleAllocated() || !active->CanFocus())
        return;
    for (TWinControl *parent = active->Parent(); parent; parent = parent->Parent())
        if (!parent->Enabled())
            return;
    QWidget *focus = Link()->Widget()->focusWidget();
    if (focus && qobject_cast<QMenuBar *>(focus))
        return;
    // Climbs from the focused widget to the nearest widget linked to a control, since inner
    // widgets of a control have no link of their own.
    while (focus && !TWidgetLink::ControlOf(focus))
        focus = focus->parentWidget();
    if (focus && TWidgetLink::ControlOf(focus) == active)
        return;
    active->SetFocus();
}

void TCustomForm::SetEnabled(bool enabled)
{
    TWinControl::SetEnabled(enabled);
    // Disabling the window took the keyboard from its control.
    if (enabled)
        GiveKeyboardToActiveControl();
}

void TCustomForm::VisibleChanged()
{
    // Showing makes the window on demand; hiding a form that never had a window does nothing more.
    if (Visible())
        HandleNeeded();
    if (!HandleAllocated())
        return;
    QWidget *w = Link()->Widget();
    // Read before hiding, because the window stops being the active one once it is hidden.
    const bool leavesActivation = !Visible() && QApplication::activeWindow() == w;
    // Any window-menu mode ends whenever visibility is set.
    windowMenuMode_ = false;
    w->setVisible(Visible());
    if (leavesActivation)
        ActivateFormBefore(*this);
    if (Visible() && OnShow)
        OnShow(this);
    // A window shown for the first time gives the focus to its first tab stop
    // (the toolkit would take the first control that takes any focus, such as
    // a button kept out of the tab order), unless OnShow chose one.
    if (Visible() && !w->focusWidget())
        SelectNext(nullptr, true);
}

void TCustomForm::ShowForm()
{
    // Raising and activating after showing brings an already shown form to the front too.
    SetVisible(true);
    if (HandleAllocated()) {
        Link()->Widget()->raise();
        Link()->Widget()->activateWindow();
    }
}

TModalResult TCustomForm::ShowModal()
{
    modalResult_ = mrNone;
    // Close and other handlers set modalResult_ during processEvents; a result refused by
    // CloseQuery is reset to mrNone and the loop waits again.
    modal_ = true;
    HandleNeeded();
    // Application-wide modality: while the loop runs, the other windows take no input.
    Link()->Widget()->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    QEventLoop loop;
    while (modalResult_ == mrNone && Visible()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (modalResult_ != mrNone) {
            // Closing through the result asks the form as Close does.
            TModalResult result = modalResult_;
            if (!CloseQuery()) {
                modalResult_ = mrNone;
                continue;
            }
            modalResult_ = result;
        }
    }
    // Hiding the form without a result counts as mrCancel.
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    SetVisible(false);
    if (HandleAllocated())
        Link()->Widget()->setWindowModality(Qt::NonModal);
    modal_ = false;
    return modalResult_;
}

namespace {

// Depth-first, each parent before its children, in each parent's control order; controls that are
// not TWinControl are skipped and not descended into.
void CollectWindows(TWinControl *parent, std::vector<TWinControl *> &list)
{
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto *win = dynamic_cast<TWinControl *>(parent->Controls(i))) {
            list.push_back(win);
            CollectWindows(win, list);
        }
}

} // namespace

bool TCustomForm::DialogKey(int key)
{
    std::vector<TWinControl *> windows;
    CollectWindows(this, windows);
    // Each window control in that order is offered the key, and the first to answer nonzero to
    // CM_DIALOGKEY consumes it.
    for (TWinControl *win : windows)
        if (SendMessage(win, CM_DIALOGKEY, static_cast<WPARAM>(key)) != 0)
            return true;
    return false;
}

bool TCustomForm::IsShortCut(int shortCut)
{
    // Only the form's main menu is searched; with no menu or no match the key is not consumed.
    TMenuItem *item = menu_ ? menu_->FindShortCut(shortCut) : nullptr;
    if (!item)
        return false;
    // The command runs with the keyboard where it was before Alt or F10: a
    // dialog it opens would otherwise give it back to the bar, which then
    // takes the keys with no title highlighted.
    EndMenuKeyboardMode();
    item->Click();
    return true;
}

bool TCustomForm::DialogChar(int key)
{
    std::vector<TWinControl *> windows;
    CollectWindows(this, windows);
    // Works as DialogKey does, with CM_DIALOGCHAR for characters.
    for (TWinControl *win : windows)
        if (SendMessage(win, CM_DIALOGCHAR, static_cast<WPARAM>(key)) != 0)
            return true;
    return false;
}

bool IsAccel(int key, const std::string &caption)
{
    const char32_t accel = AccessKeyOf(caption);
    // True when the caption's access key is ASCII and its upper case equals key; for example an
    // access key 's' matches key 83 ('S'). Access keys beyond ASCII never match.
    return accel != 0 && accel < 0x80 && std::toupper(static_cast<int>(accel)) == key;
}

namespace {

// The focusable tab stop after (or before) `current` in the order the
// controls were placed on the form; nullptr when there is none.
TWinControl *NextTabStop(TCustomForm &form, TWinControl *current, bool forward)
{
    std::vector<TWinControl *> windows;
    CollectWindows(&form, windows);
    auto focusable = [](TWinControl *w) { return w->TabStop() && w->CanFocus() && w->InTabOrder(); };
    std::vector<TWinControl *> stops;
    for (TWinControl *w : windows)
        if (focusable(w) || w == current)
            stops.push_back(w);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), current);
    // A null or unlisted current starts at the last entry, so a forward search begins with the
    // first stop. For example stops [A, B, C] from B give C forward and A backward; from C forward
    // it wraps to A.
    size_t at = it == stops.end() ? stops.size() - 1 : static_cast<size_t>(it - stops.begin());
    for (size_t step = 1; step <= stops.size(); ++step) {
        size_t i = forward ? (at + step) % stops.size() : (at + stops.size() - step) % stops.size();
        if (stops[i] != current && focusable(stops[i]))
            return stops[i];
    }
    return nullptr;
}

} // namespace

void TCustomForm::SelectNext(TWinControl *current, bool forward)
{
    TWinControl *next = NextTabStop(*this, current, forward);
    if (!next)
        return;
    // The serial is taken first because SetFocus can run handlers that free the control.
    const std::uint64_t serial = next->Serial();
    next->SetFocus();
    // Leaving `current` may have made a control between them able to take
    // the focus (an edit's validation enables the fields after it): the
    // focus goes on to it, as if it had been able before.
    if (TControl::FindBySerial(serial) != next || FocusedControl() != next)
        return;
    // A second search from current finds a control that became able only now and lies before next.
    if (TWinControl *now = NextTabStop(*this, current, forward); now && now != next)
        now->SetFocus();
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    // Closing is allowed unless OnCloseQuery clears canClose.
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    // A modal form is only hidden, for any action but caNone; ShowModal's loop then sees it
    // hidden, keeps a result already set, and otherwise gets mrCancel.
    if (modal_) {
        if (!CloseQuery())
            return;
        TCloseAction action = caHide;
        if (OnClose)
            OnClose(this, action);
        if (action != caNone) {
            modalResult_ = modalResult_ == mrNone ? mrCancel : modalResult_;
            SetVisible(false);
        }
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    SetVisible(false);
    // Closing the main form ends the application whatever the action; other forms are freed only
    // with caFree, later through Release.
    if (Application().MainForm() == this)
        Application().Terminate();
    else if (action == caFree)
        Release();
}

void TCustomForm::Release()
{
    // Without an event loop nothing can be deferred; the owner frees the form.
    PostMessage(this, CM_RELEASE);
}

void TCustomForm::WndProc(TMessage &message)
{
    // CM_RELEASE, posted by Release, frees the form when the message arrives, outside the handler
    // that asked for it; nothing may touch the form after this.
    if (message.Msg == CM_RELEASE) {
        delete this;
        return;
    }
    TWinControl::WndProc(message);
}

// Keeps a saved rectangle's size but shrinks it to the span of all screens; only when it overlaps
// no screen is it moved onto the first screen, clamped inside. An empty or inverted rectangle
// comes back unchanged. For example {2000, 100, 2800, 700} with one screen {0, 0, 1920, 1080}
// stays 800x600 and moves left to 1120.
TWindowPlacement FitPlacementToScreens(TWindowPlacement p, const std::vector<TRect> &screens)
{
    const std::vector<TRect> fallback{TRect{0, 0, 1024, 768}};
    const std::vector<TRect> &areas = screens.empty() ? fallback : screens;
    // The sums are made in 64 bits: the rectangle's values may be the extremes of int.
    long long left = p.normalLeft, top = p.normalTop;
    long long width = 1LL * p.normalRight - left, height = 1LL * p.normalBottom - top;
    if (width <= 0 || height <= 0)
        return p;
    // The bounding box of every screen, gaps between screens included.
    TRect desktop = areas.front();
    for (const TRect &s : areas) {
        desktop.Left = std::min(desktop.Left, s.Left);
        desktop.Top = std::min(desktop.Top, s.Top);
        desktop.Right = std::max(desktop.Right, s.Right);
        desktop.Bottom = std::max(desktop.Bottom, s.Bottom);
    }
    width = std::min<long long>(width, desktop.Width());
    height = std::min<long long>(height, desktop.Height());
    auto onScreen = [&](const TRect &s) {
        return left < s.Right && left + width > s.Left && top < s.Bottom && top + height > s.Top;
    };
    if (std::none_of(areas.begin(), areas.end(), onScreen)) {
        const TRect &s = areas.front();
        // The upper bound never falls below the screen's left edge, so a window wider than the
        // screen sits at that edge.
        left = std::clamp<long long>(left, s.Left, std::max<long long>(s.Left, s.Right - width));
        top = std::clamp<long long>(top, s.Top, std::max<long long>(s.Top, s.Bottom - height));
    }
    p.normalLeft = static_cast<int>(left);
    p.normalTop = static_cast<int>(top);
    p.normalRight = static_cast<int>(left + width);
    p.normalBottom = static_cast<int>(top + height);
    return p;
}

// Converts Qt's inclusive bottom-right to exclusive Right and Bottom, and puts the primary screen
// first, which FitPlacementToScreens takes as its fallback screen. Without an application the list
// is empty.
std::vector<TRect> ScreenRects()
{
    std::vector<TRect> rects;
    if (!QGuiApplication::instance())
        return rects;
    QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : QGuiApplication::screens()) {
        QRect g = screen->geometry();
        TRect r{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
        if (screen == primary)
            rects.insert(rects.begin(), r);
        else
            rects.push_back(r);
    }
    return rects;
}

TWindowPlacement TCustomForm::GetWindowPlacement() const
{
    TWindowPlacement p;
    // A minimised window is kept as it comes back: a program closed from the
    // task bar while minimised does not start out of sight.
    const TWindowState state = WindowState();
    // A minimised window that still reports maximised is saved as maximised, so restoring the
    // placement maximises it.
    const bool maximised = state == wsMaximized
        || (state == wsMinimized && HandleAllocated() && Link()->Widget()->isMaximized());
    p.showCmd = maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // Outside the normal state the rectangle is the remembered normal bounds, kept by
    // WindowResized and WindowMoved while the state is normal; BoundsRect is used when none was
    // recorded.
    TRect r = state == wsNormal || normalBounds_.IsEmpty() ? BoundsRect() : normalBounds_;
    p.normalLeft = r.Left;
    p.normalTop = r.Top;
    p.normalRight = r.Right;
    p.normalBottom = r.Bottom;
    return p;
}

void TCustomForm::SetWindowPlacement(const TWindowPlacement &placement)
{
    TRect r{placement.normalLeft, placement.normalTop, placement.normalRight, placement.normalBottom};
    // An empty rectangle leaves the bounds alone; either way the current bounds become the normal
    // bounds before the state is applied, and only the maximised and minimised commands select
    // those states.
    if (!r.IsEmpty())
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
    normalBounds_ = BoundsRect();
    SetWindowState(placement.showCmd == SW_SHOWMAXIMIZED ? wsMaximized
                   : placement.showCmd == SW_SHOWMINIMIZED ? wsMinimized : wsNormal);
}

namespace {

TWindowState StateOf(const QWidget &window)
{
    return window.isMinimized() ? wsMinimized : window.isMaximized() ? wsMaximized : wsNormal;
}

} // namespace

TWindowState TCustomForm::WindowState() const
{
    // With a window the toolkit's state wins; windowState_ only holds what was set before the
    // window exists or saved by DestroyHandle.
    return HandleAllocated() ? StateOf(*Link()->Widget()) : windowState_;
}

void TCustomForm::WindowResized(int width, int height)
{
    // syncing_ stops the SetBounds below from resizing the window back; the normal bounds follow
    // only in the normal state, so maximising does not overwrite them.
    if (syncing_)
        return;
    syncing_ = true;
    SetBounds(Left(), Top(), width, height);
    if (WindowState() == wsNormal)
        normalBounds_ = BoundsRect();
    syncing_ = false;
}

void TCustomForm::WindowMoved(int x, int y)
{
    if (syncing_)
        return;
    syncing_ = true;
    // The position fields are written directly rather than through SetBounds, so the window is not
    // moved again.
    left_ = x;
    top_ = y;
    if (WindowState() == wsNormal)
        normalBounds_ = BoundsRect();
    syncing_ = false;
}

void TCustomForm::MouseWheel(TShiftState shift, int delta, TPoint screen)
{
    bool handled = false;
    // The sign of delta picks the handler; zero calls neither.
    if (delta > 0 && OnMouseWheelUp)
        OnMouseWheelUp(this, shift, screen, handled);
    else if (delta < 0 && OnMouseWheelDown)
        OnMouseWheelDown(this, shift, screen, handled);
}

// ---------------------------------------------------------------- TScrollBox

void TControlScrollBar::SetRange(int range)
{
    // Negative ranges become zero; the realign and the area update follow because the range sets
    // the content size.
    range_ = std::max(0, range);
    box_->Realign();
    box_->UpdateScrollArea();
}

int TControlScrollBar::MaxPosition() const
{
    int extent = vertical_ ? box_->ClientHeight() : box_->ClientWidth();
    // Range minus the visible extent, never below zero: a range of 500 in a 300-high client gives
    // 200.
    return std::max(0, range_ - extent);
}

void TControlScrollBar::SetPosition(int position)
{
    const int before = position_;
    // Clamped to 0..MaxPosition; for example 250 with a maximum of 200 becomes 200.
    position_ = std::clamp(position, 0, MaxPosition());
    box_->UpdateScrollArea();
    // With a window the toolkit reports the scroll; without one it is told here.
    if (vertical_ && !box_->HandleAllocated() && position_ != before) {
        UpdateOnDemandWindows();
        if (box_->OnScroll)
            box_->OnScroll(box_);
    }
}

void TControlScrollBar::SetVisible(bool visible)
{
    visible_ = visible;
    box_->Realign();
    box_->UpdateScrollArea();
}

TScrollBox::TScrollBox(TComponent *owner) : TWinControl(owner)
{
    SetColor(clBtnFace);
}

bool TScrollBox::VertBarShown() const
{
    // The bar shows only when the range exceeds the height less the 4 pixels kept for the frame.
    return vert_.Visible() && vert_.Range() > Height() - 4;
}

int TScrollBox::ClientWidth() const
{
    // The width left inside the frame and, when it is shown, the vertical bar; never negative.
    return std::max(0, Width() - 4 - (VertBarShown() ? Services().SystemMetric(2) : 0));
}

int TScrollBox::ClientHeight() const
{
    return std::max(0, Height() - 4 - (HorzBarShown() ? Services().SystemMetric(3) : 0));
}

// A horizontal range wider than the box shows the horizontal bar (no control
// sets one except a page preview).
bool TScrollBox::HorzBarShown() const
{
    return horz_.Visible() && horz_.Range() > Width() - 4;
}

TRect TScrollBox::AlignRect() const
{
    // The content is at least the visible client and grows to each range, so children align within
    // the whole scrolled area.
    return TRect{0, 0, std::max(ClientWidth(), horz_.Range()), std::max(ClientHeight(), vert_.Range())};
}

TRect TScrollBox::ViewRect() const
{
    // The visible part of the content, in content coordinates.
    return TRect{horz_.Position(), vert_.Position(), horz_.Position() + ClientWidth(),
                 vert_.Position() + ClientHeight()};
}

void TScrollBox::ScrollInView(const TControl &control)
{
    int top = 0;
    const TControl *c = &control;
    // Sums Top offsets up to this box; a control not inside it is ignored, and only vertical
    // scrolling is done.
    for (; c && c != this; c = c->Parent())
        top += c->Top();
    if (!c)
        return;
    const int position = vert_.Position();
    const int above = top - position;
    const int below = top + control.Height() - (position + ClientHeight());
    // Above the view it scrolls to the top; below it scrolls by the smaller of the overflow and
    // the top's distance into the view, so a tall control keeps its top in sight. For example
    // position 0, client 300, control at 250 and 100 high: below 50, above 250, so the position
    // becomes 50.
    if (above < 0)
        vert_.SetPosition(top);
    else if (below > 0)
        vert_.SetPosition(position + std::min(below, above));
}

void TScrollBox::CreateHandle()
{
    QWidget *parentWidget = Parent() && Parent()->Link() ? Parent()->Link()->Client() : nullptr;
    auto *area = new QScrollArea(parentWidget);
    area->setFrameShape(QFrame::Panel);
    area->setFrameShadow(QFrame::Sunken);
    area->setLineWidth(2);
    // The horizontal bar starts off; UpdateScrollArea turns it on only when the range needs it.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new TQtWindow(this, nullptr);
    area->setWidget(content);
    // The area does not size the content; UpdateScrollArea sizes it from AlignRect.
    area->setWidgetResizable(false);
    link_ = std::make_unique<TWidgetLink>(this, area, content);
    link_->WatchWidget(area->viewport());
    // Scrolls by the user or by setValue arrive here: the vertical one updates the position, then
    // the on-demand windows and OnScroll, each run through Application().Guard; the horizontal one
    // only updates the position.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area, [this](int value) {
        vert_.PositionScrolled(value);
        Application().Guard([] { UpdateOnDemandWindows(); });
        if (OnScroll)
            Application().Guard([this] { OnScroll(this); });
    });
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, area,
                     [this](int value) { horz_.PositionScrolled(value); });
}

void TScrollBox::InitializeHandle()
{
    TWinControl::InitializeHandle();
    UpdateScrollArea();
}

void TScrollBox::BoundsChanged()
{
    TWinControl::BoundsChanged();
    UpdateScrollArea();
    UpdateOnDemandWindows();
}

void TScrollBox::UpdateScrollArea()
{
    // Without a window nothing is done; InitializeHandle calls it once the window exists.
    if (!HandleAllocated())
        return;
    auto *area = static_cast<QScrollArea *>(Link()->Widget());
    TRect r = AlignRect();
    // The vertical policy is set before the content is resized and the horizontal one after; the
    // values written below come back through the valueChanged connections made in CreateHandle.
    area->setVerticalScrollBarPolicy(!vert_.Visible() ? Qt::ScrollBarAlwaysOff
                                     : VertBarShown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Link()->Client()->resize(r.Width(), r.Height());
    area->setHorizontalScrollBarPolicy(HorzBarShown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->verticalScrollBar()->setSingleStep(vert_.Increment());
    area->verticalScrollBar()->setValue(vert_.Position());
    area->horizontalScrollBar()->setSingleStep(horz_.Increment());
    area->horizontalScrollBar()->setValue(horz_.Position());
}
