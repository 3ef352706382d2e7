// Views: viewers kept in step with the item tree, selection, priority and painting.
#include "toolbar/BarItem.h"

#include "platform/services/SystemParameters.h"
#include "platform/kernel/Timer.h"
#include "platform/kernel/WindowEffects.h"
#include "toolbar/BarCommon.h"
#include "toolbar/BarPopup.h"

#include <algorithm>

// The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
// int before negation; EndMousePress writes the same value back into X to mark the position stale
// again.
TPoint gMenuLastPos{-2147483647 - 1, 0};
// Select tests X against the smallest int and, while it holds that value, asks for the live cursor
// position instead of using this one.
TPoint gMessagePos{-2147483647 - 1, 0};

TFont &SharedMenuFont()
{
    // The lambda runs once, on the first call, so the font keeps the menu font name and size read
    // at that moment; every caller shares and may change the same object.
    static TFont font = [] {
        TFont f;
        f.SetName(SystemParameters().MenuFontName);
        f.SetSize(SystemParameters().MenuFontSize);
        return f;
    }();
    return font;
}

// The popup timers of a view: ids 0 open submenu, 1 close submenu, 2 scroll up, 3 scroll down.
TBarView::TBarView(TComponent *owner, TBarView *parentView, TBarCustomItem *parentItem, TWinControl *window,
                   bool isToolbar, bool customizing, bool priorityListKept)
    : TComponent(owner), customizing_(customizing), isPopup_(!isToolbar), isToolbar_(isToolbar),
      parentView_(parentView), parentItem_(parentItem), priorityListKept_(priorityListKept), window_(window),
      alive_(std::make_shared<TBarView *>(this))
{
    // The free notification lets Notification clear parentItem_ if the item is destroyed before
    // this view.
    if (parentItem_) {
        parentItem_->RegisterNotification(ParentItemNotification, this);
        parentItem_->FreeNotification(this);
    }
    // container_ is still null here, so if EffectiveItemContainer returns null SetContainer
    // returns early and the view starts with no viewers.
    SetContainer(EffectiveItemContainer(parentItem_));
}

TBarView::~TBarView()
{
    *alive_ = nullptr;
    // Child popups close first, while this view's viewers and links are still whole.
    CloseChildPopup();
    DetachAccObject();
    // When the parent's open popup is this view, the parent's three links are cleared so it never
    // reaches a freed view, and its formerly open row is repainted because DrawAll draws a row as
    // pushed only while it is openViewer_.
    if (parentView_ && parentView_->openViewerView_ == this) {
        parentView_->openViewerView_ = nullptr;
        parentView_->openPopup_ = nullptr;
        TBarItemViewer *open = parentView_->openViewer_;
        parentView_->openViewer_ = nullptr;
        if (parentView_->IsToolbar())
            parentView_->state_ |= vsDropDownClosed;
        if (open)
            parentView_->InvalidateViewer(open);
    }
    // Both notification hooks are dropped so the items stop calling back into a destroyed view.
    if (parentItem_) {
        parentItem_->UnregisterNotification(ParentItemNotification, this);
        parentItem_->RemoveFreeNotification(this);
    }
    if (container_) {
        container_->UnregisterNotification(ItemNotification, this);
        container_->RemoveFreeNotification(this);
    }
    // Timers stop before the viewers go, so no timer message is handled against cleared state.
    StopAllTimers();
    priorityList_.clear();
    selected_ = nullptr;
    viewers_.clear();
    // The parent view announces its own selection again now that this view is gone.
    if (parentView_)
        parentView_->NotifyFocus();
}

void TBarView::SetContainer(TBarCustomItem *container)
{
    // Setting the same container again keeps the existing viewers as they are.
    if (container == container_)
        return;
    CloseChildPopup();
    if (container_) {
        container_->UnregisterNotification(ItemNotification, this);
        // When the container is the parent item, its free notification stays, because the
        // constructor registered it on its own account.
        if (container_ != parentItem_)
            container_->RemoveFreeNotification(this);
    }
    container_ = container;
    if (container_) {
        container_->RegisterNotification(ItemNotification, this);
        container_->FreeNotification(this);
    }
    // The viewers are rebuilt for the new container, and then InitiateAction runs on each item
    // that now has a viewer.
    RecreateAllViewers();
    InitiateActions();
}

void TBarView::Notification(TComponent *component, TOperation operation)
{
    // Only removals matter here; every other operation is left to the base class.
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // Losing either the parent item or the container drops the container link and rebuilds, which
    // leaves only a chevron viewer if GetChevronItem gives one.
    if (component == parentItem_ || component == container_) {
        if (container_)
            container_->UnregisterNotification(ItemNotification, this);
        if (parentItem_ && component == parentItem_)
            parentItem_->UnregisterNotification(ParentItemNotification, this);
        if (component == parentItem_)
            parentItem_ = nullptr;
        container_ = nullptr;
        RecreateAllViewers();
    }
    // The open popup window was destroyed, so every link to the open submenu is cleared together.
    if (component == openPopup_) {
        openPopup_ = nullptr;
        openViewerView_ = nullptr;
        openViewer_ = nullptr;
    }
    if (component == chevronParentView_)
        chevronParentView_ = nullptr;
}

// A linear search; -1 when the viewer is not in this view.
int TBarView::IndexOfViewer(const TBarItemViewer *viewer) const
{
    for (size_t i = 0; i < viewers_.size(); ++i)
        if (viewers_[i].get() == viewer)
            return static_cast<int>(i);
    return -1;
}

// Returns the first viewer showing the item, in viewer order.
TBarItemViewer *TBarView::Find(const TBarCustomItem *item) const
{
    for (const auto &v : viewers_)
        if (v->Item() == item)
            return v.get();
    return nullptr;
}

void TBarView::ClearAllViewers()
{
    // Select(nullptr) runs while the old viewers still exist, so SelectionLeft is called on a live
    // viewer before they are freed.
    CloseChildPopup();
    Select(nullptr, false);
    InvalidateLayout();
    priorityList_.clear();
    viewers_.clear();
    headCount_ = tailCount_ = 0;
}

// Returns how many viewers were inserted, so the caller can step past them. Example: an inline
// group at index 2 with three plain children yields 4, with the children at indices 3, 4 and 5.
int TBarView::InsertItemViewers(int index, TBarCustomItem *item, int groupDepth, bool rebuilding)
{
    // Groups nested more than 10 levels deep get no viewer, which stops runaway recursion.
    if (groupDepth > 10)
        return 0;
    std::unique_ptr<TBarItemViewer> viewer = item->CreateViewer(this, groupDepth);
    TBarItemViewer *raw = viewer.get();
    viewers_.insert(viewers_.begin() + index, std::move(viewer));
    if (priorityListKept_) {
        // An item added while the program runs is the most wanted; items that
        // make up the window (or are shown anew) keep their order, so the
        // last ones hide first.
        if (newItemsHighest_ && !rebuilding && !ItemsLoading())
            priorityList_.insert(priorityList_.begin(), raw);
        else
            priorityList_.push_back(raw);
    }
    int created = 1;
    // While customizing, an inline group shows as one viewer of its own instead of being expanded
    // into its children.
    if (!customizing_ && (item->ItemStyle() & InlineGroup)) {
        TBarCustomItem *inner = EffectiveItemContainer(item);
        for (int i = 0; i < inner->Count(); ++i)
            created += InsertItemViewers(index + created, inner->GetItem(i), groupDepth + 1, rebuilding);
    }
    return created;
}

void TBarView::RecreateAllViewers()
{
    // Rebuilt viewers pass rebuilding=true, so they keep container order in the priority list.
    ClearAllViewers();
    if (container_)
        for (int i = 0; i < container_->Count(); ++i)
            InsertItemViewers(ViewerCount(), container_->GetItem(i), 0, true);
    // The chevron viewer goes last, is counted in tailCount_ and is never added to the priority
    // list.
    if (TBarCustomItem *chevron = GetChevronItem()) {
        viewers_.push_back(chevron->CreateViewer(this, 0));
        ++tailCount_;
    }
}

void TBarView::RemoveViewer(int index)
{
    // selected_ is cleared without SelectionLeft, and an open submenu hanging from this row is
    // closed before the viewer is freed by the erase.
    TBarItemViewer *viewer = Viewers(index);
    if (viewer == selected_)
        selected_ = nullptr;
    if (viewer == openViewer_)
        CloseChildPopup();
    priorityList_.erase(std::remove(priorityList_.begin(), priorityList_.end(), viewer), priorityList_.end());
    viewers_.erase(viewers_.begin() + index);
}

// A static callback: `view` is the registered view, and `child` is the item the change concerns.
void TBarView::ItemNotification(TBarView *view, TBarCustomItem *item, bool relayed, TBarItemChangedAction action,
                                int index, TBarCustomItem *child)
{
    (void)index;
    switch (action) {
    case ItemInserted: {
        view->InvalidateLayout();
        // last stops before the tail (the chevron), so new viewers always land ahead of it.
        int first = 0, last = view->ViewerCount() - view->tailCount_;
        int depth = 0;
        // For a relayed insert, the loop looks for the first viewer of `item` whose run of deeper
        // viewers (its inline children) does not contain `child` yet; the new viewer joins that
        // run one level deeper. If none is found, first equals last and the child goes at the end
        // at depth 0.
        if (relayed) {
            // The run after the inline group's viewer that does not yet show the child.
            first = last;
            for (int i = 0; i < view->ViewerCount() - view->tailCount_; ++i) {
                TBarItemViewer *v = view->Viewers(i);
                if (v->Item() != item)
                    continue;
                int end = i + 1;
                bool shows = false;
                while (end < view->ViewerCount() - view->tailCount_ && view->Viewers(end)->GroupDepth() > v->GroupDepth()) {
                    if (view->Viewers(end)->Item() == child)
                        shows = true;
                    ++end;
                }
                if (!shows) {
                    first = i + 1;
                    last = end;
                    depth = v->GroupDepth() + 1;
                    break;
                }
            }
            if (first > last)
                break;
        }
        // The new viewer goes just before the viewer of the child's next sibling at the same
        // depth. Example: the parent holds A, B, C and B is inserted; next is C, so pos is C's
        // index; with no next sibling it goes at `last`.
        TBarCustomItem *owner = child->Parent();
        int childIndex = owner ? owner->IndexOf(child) : -1;
        TBarCustomItem *next = owner && childIndex + 1 < owner->Count() ? owner->GetItem(childIndex + 1) : nullptr;
        int pos = last;
        for (int i = first; next && i < last; ++i)
            if (view->Viewers(i)->Item() == next && view->Viewers(i)->GroupDepth() == depth) {
                pos = i;
                break;
            }
        view->InsertItemViewers(pos, child, depth, false);
        break;
    }
    case ItemDeleting: {
        view->InvalidateLayout();
        // Removes the child's viewer together with the deeper viewers that follow it (an inline
        // group's content); walking down from the end keeps the lower indices valid after each
        // removal.
        for (int i = view->ViewerCount() - 1; i >= 0; --i) {
            if (i >= view->ViewerCount() || view->Viewers(i)->Item() != child)
                continue;
            int depth = view->Viewers(i)->GroupDepth();
            int end = i + 1;
            while (end < view->ViewerCount() && view->Viewers(end)->GroupDepth() > depth)
                ++end;
            for (int k = end - 1; k >= i; --k)
                view->RemoveViewer(k);
        }
        break;
    }
    case SubitemsChanged:
        // A relayed change of subitems rebuilds every viewer, since inline content may have moved
        // anywhere.
        if (relayed)
            view->RecreateAllViewers();
        break;
    case SubitemsBeginUpdate:
        // BeginUpdate and EndUpdate are paired through updateCounter_, which holds back the layout
        // at the end of this function.
        view->BeginUpdate();
        break;
    case SubitemsEndUpdate:
        view->EndUpdate();
        break;
    case ItemInvalidate:
        for (const auto &v : view->viewers_)
            if (v->Item() == child)
                view->InvalidateViewer(v.get());
        break;
    case ItemInvalidateAndResize:
        view->InvalidateLayout();
        break;
    case RecreateItemViewers:
        view->InvalidateLayout();
        // Each viewer of the child is replaced in place with a fresh one at the same depth and the
        // same place in the priority list; a selection on the old viewer is dropped.
        for (auto &v : view->viewers_)
            if (v->Item() == child) {
                TBarItemViewer *old = v.get();
                auto fresh = child->CreateViewer(view, old->GroupDepth());
                std::replace(view->priorityList_.begin(), view->priorityList_.end(), old, fresh.get());
                if (view->selected_ == old)
                    view->selected_ = nullptr;
                v = std::move(fresh);
            }
        break;
    case SubmenuImagesChanged:
        // Walks this view and then each open submenu below it.
        for (TBarView *v = view; v; v = v->openViewerView_)
            v->InvalidateLayout();
        break;
    default:
        // Unknown actions return here and skip the layout step.
        return;
    }
    // The layout is redone at once unless an update is in progress; EndUpdate redoes it when the
    // counter gets back to zero.
    if (view->updateCounter_ == 0)
        view->EnsureLayout();
}

void TBarView::ParentItemNotification(TBarView *view, TBarCustomItem *, bool, TBarItemChangedAction action, int,
                                      TBarCustomItem *)
{
    // The effective container may change when the parent's subitems change; SetContainer rebuilds
    // only if it really differs.
    if (action == SubitemsChanged)
        view->SetContainer(EffectiveItemContainer(view->parentItem_));
    else if (action == SubmenuImagesChanged && view->parentItem_ != view->container_)
        for (TBarView *v = view; v; v = v->openViewerView_)
            v->InvalidateLayout();
}

void TBarView::SetOrientation(TBarViewOrientation o)
{
    // Like the setters below, this one invalidates the layout only on a real change.
    if (o == orientation_)
        return;
    orientation_ = o;
    InvalidateLayout();
}

void TBarView::SetMaxLength(int length)
{
    if (length == maxLength_)
        return;
    maxLength_ = length;
    InvalidateLayout();
}

void TBarView::SetWrapLength(int length)
{
    if (length == wrapLength_)
        return;
    wrapLength_ = length;
    InvalidateLayout();
}

void TBarView::SetMaximumHeight(int height)
{
    if (height == maxHeight_)
        return;
    maxHeight_ = height;
    InvalidateLayout();
}

TRect TBarView::GetViewMargins(TBarViewOrientation orientation) const
{
    // Only floating views get a margin (left 4, top 2, right 4, bottom 1).
    return orientation == tbvoFloating ? TRect{4, 2, 4, 1} : TRect{};
}

TFont &TBarView::GetFont() { return SharedMenuFont(); }

void TBarView::InvalidateLayout()
{
    // Only the first invalidation after a valid layout repaints the window; later calls cost
    // nothing.
    if (!layoutValid_)
        return;
    layoutValid_ = false;
    if (window_)
        window_->Invalidate();
}

void TBarView::EndUpdate()
{
    // The last EndUpdate of a nested pair lays the view out.
    if (--updateCounter_ == 0)
        EnsureLayout();
}

void TBarView::EnsureLayout()
{
    if (!layoutValid_)
        UpdateLayout();
}

TSize TBarView::UpdateLayout()
{
    TSize size;
    LayoutAndApply(size);
    return size;
}

void TBarView::LayoutAndApply(TSize &size)
{
    int lines = 0;
    TSize base;
    // The chevron size and the length limits are read from the current settings; the results are
    // stored before ApplySize.
    bool moved = ComputeLayout(true, orientation_, lines, size, base, chevronSize_, maxLength_, wrapLength_);
    lineCount_ = lines;
    baseSize_ = base;
    totalSize_ = size;
    // The flag is set before ApplySize, so an InvalidateLayout triggered while resizing marks the
    // layout invalid again instead of being overwritten.
    layoutValid_ = true;
    ApplySize(size.cx, size.cy);
    // A viewer that moved or changed visibility needs the whole window repainted, not only its
    // rectangle.
    if (moved && window_)
        window_->Invalidate();
}

void TBarView::InvalidateWindowRect(const TRect &rect)
{
    // Nothing is invalidated before the window handle exists.
    if (window_ && window_->HandleAllocated())
        window_->InvalidateRect(rect);
}

TPoint TBarView::ClientToScreen(TPoint p) const { return window_ ? window_->ClientToScreen(p) : p; }
TPoint TBarView::ScreenToClient(TPoint p) const { return window_ ? window_->ScreenToClient(p) : p; }
bool TBarView::WindowShowing() const { return window_ && window_->Showing(); }

bool TBarView::WindowAt(TPoint screen) const
{
    return WindowShowing() && WindowIsUnderPoint(*window_, screen);
}

void TBarView::InvalidateViewer(TBarItemViewer *viewer)
{
    // With the layout invalid the bounds are stale and InvalidateLayout has already asked for a
    // full repaint, so nothing is done.
    if (!layoutValid_ || !viewer || !viewer->show_ || viewer->bounds_.IsEmpty())
        return;
    viewer->SetDirty(true);
    InvalidateWindowRect(viewer->bounds_);
}

TBarItemViewer *TBarView::ViewerFromPoint(TPoint p)
{
    // The layout is brought up to date first, so the hit test uses current bounds; the first shown
    // viewer containing the point wins.
    EnsureLayout();
    for (const auto &v : viewers_)
        if (v->show_ && PtInRect(v->bounds_, p))
            return v.get();
    return nullptr;
}

void TBarView::DrawAll(TCanvas &canvas)
{
    // Each viewer is painted in its own coordinates: clipped to its bounds, with the origin
    // shifted so that (0,0) is its top-left. Example: bounds at left 40, top 2 map local (0,0) to
    // window (40,2).
    EnsureLayout();
    auto drawOne = [&](TBarItemViewer *v) {
        // Viewers of control items are not painted here.
        if (!v->show_ || v->bounds_.IsEmpty() || dynamic_cast<TBarControlItem *>(v->Item()))
            return;
        v->SetDirty(false);
        canvas.SaveDC();
        canvas.IntersectClipRect(v->bounds_);
        TPoint org = canvas.WindowOrg();
        canvas.SetWindowOrg(org.X - v->bounds_.Left, org.Y - v->bounds_.Top);
        bool selected = v == selected_;
        bool toolbarStyled = v->UsesToolbarStyle();
        canvas.Font().Assign(GetFont());
        if (selected && !toolbarStyled) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(FlatMenusEnabled() ? clMenuHighlight : clHighlight);
        } else
            canvas.Brush().SetStyle(bsClear);
        bool enabled = v->Item()->Enabled() || customizing_;
        bool embossed = false;
        if (enabled)
            canvas.Font().SetColor(selected && !toolbarStyled ? clHighlightText : toolbarStyled ? clBtnText : clMenuText);
        else {
            canvas.Font().SetColor(clGrayText);
            // A disabled row is drawn embossed in toolbar style, or in a menu whose color equals
            // button face when the row is not selected.
            embossed = toolbarStyled || (!selected && ColorToRGB(clMenu) == ColorToRGB(clBtnFace));
        }
        // A selected row looks pushed while its submenu is open, or while the pointer is pressed
        // over it.
        bool pushed = selected && (v == openViewer_ || (mouseOverSelected_ && pressing_));
        TRect r{0, 0, v->bounds_.Width(), v->bounds_.Height()};
        v->Paint(canvas, r, embossed, pushed, selected);
        canvas.RestoreDC(-1);
    };
    // The selected viewer is normally painted last so its highlight lies over its neighbours;
    // vsDrawInOrder keeps plain order for one pass and is then cleared.
    for (const auto &v : viewers_)
        if (v.get() != selected_ || (state_ & vsDrawInOrder))
            drawOne(v.get());
    if (selected_ && !(state_ & vsDrawInOrder))
        drawOne(selected_);
    state_ &= ~vsDrawInOrder;
}

// ---------------------------------------------------------------- selection

void TBarView::Select(TBarItemViewer *viewer, bool byMouse)
{
    TBarItemViewer *old = selected_;
    if (viewer != old) {
        // Moving in a submenu selects the row it hangs from again (the mouse
        // may have left it); while the submenu is being made and selects its
        // first row, the parent has not recorded it yet and keeps its row.
        if (viewer && parentView_ && parentView_->openViewerView_ == this
            && parentView_->openViewer_ != parentView_->selected_) {
            // The parent's row is selected again and its open and close timers stop, so the
            // submenu is not closed as the pointer moves inside it.
            parentView_->Select(parentView_->openViewer_, false);
            parentView_->StopTimer(1);
            parentView_->StopTimer(0);
        }
        // In menu mode a toolbar or keyboard move closes another open submenu at once, while a
        // pointer move in a popup arms the close timer for the menu show delay, so passing over a
        // row does not close the submenu straight away.
        if (state_ & vsModal) {
            if (isToolbar_ || !byMouse) {
                StopTimer(1);
                if (openViewer_ && openViewer_ != viewer)
                    CloseChildPopup();
            } else if (openPopup_ && !TimerRunning(1))
                StartTimer(1, GetMenuShowDelay());
        }
        if (pressing_)
            EndMousePress();
        if (old)
            old->SelectionLeft();
        selected_ = viewer;
        selectedByMouse_ = byMouse;
    }
    bool over = false;
    if (viewer && WindowShowing()) {
        // Outside a handled message the live cursor is used.
        TPoint screen = gMessagePos.X == -2147483647 - 1 ? CursorPos() : gMessagePos;
        if (WindowAt(screen)) {
            TPoint p = ScreenToClient(screen);
            // While pressing, the pointer must also be inside the viewer's button part, given in
            // viewer-local coordinates.
            over = ViewerFromPoint(p) == viewer
                && (!pressing_ || viewer->IsPtInButtonPart(p.X - viewer->bounds_.Left, p.Y - viewer->bounds_.Top));
        }
    }
    // Reselecting the same viewer only updates the hover flag, repainting if the item asks for it.
    if (viewer == old) {
        if (over != mouseOverSelected_) {
            mouseOverSelected_ = over;
            if (pressing_ && viewer && (viewer->Item()->ItemStyle() & RedrawOnHoverChange))
                InvalidateViewer(viewer);
        }
        return;
    }
    mouseOverSelected_ = over;
    if (old && (old->Item()->ItemStyle() & RedrawOnSelChange))
        InvalidateViewer(old);
    if (viewer && (viewer->Item()->ItemStyle() & RedrawOnSelChange))
        InvalidateViewer(viewer);
    if (viewer)
        viewer->SelectionEntered();
    NotifyFocus();
    if (!(state_ & vsModal) || !viewer)
        return;
    // In a popup, pointing at a row with a submenu starts the open timer; a keyboard selection
    // starts none.
    if (isPopup_) {
        StopTimer(0);
        if (byMouse && (viewer->Item()->ItemStyle() & HasSubmenu))
            StartTimer(0, GetMenuShowDelay());
    }
    // A toolbar kept open opens the new row's submenu at once, and a keyboard move opens it unless
    // NoOpenOnKeySelect; otherwise a pointer selection on a toolbar with a parent view sets
    // vsKeepOpen.
    if (isToolbar_ && (state_ & vsKeepOpen)) {
        if (byMouse || !(viewer->Item()->ItemStyle() & NoOpenOnKeySelect))
            SubmenuTimerElapsed(!byMouse);
    } else if (isToolbar_ && parentView_ && byMouse)
        state_ |= vsKeepOpen;
}

void TBarView::EndMousePress()
{
    if (!pressing_)
        return;
    pressing_ = false;
    // Ending a press makes the last menu position stale.
    gMenuLastPos.X = -2147483647 - 1;
    InvalidateViewer(selected_);
}

void TBarView::GivePriority(TBarItemViewer *viewer)
{
    // A chevron popup forwards to the view that owns the chevron, offset by that view's head
    // count. Example: headCount_ 3 turns this view's index 0 into index 3 there.
    if (chevronParentView_) {
        int index = IndexOfViewer(viewer) + chevronParentView_->headCount_;
        if (index >= 0 && index < chevronParentView_->ViewerCount())
            chevronParentView_->GivePriority(chevronParentView_->Viewers(index));
        return;
    }
    auto it = std::find(priorityList_.begin(), priorityList_.end(), viewer);
    if (it != priorityList_.end()) {
        priorityList_.erase(it);
        priorityList_.insert(priorityList_.begin(), viewer);
        // The viewer moves to the front of the list; the view is laid out again only if the layout
        // is invalid or the viewer is hidden off the edge.
        if (!layoutValid_ || viewer->offEdge_) {
            layoutValid_ = false;
            UpdateLayout();
        }
    }
    // Priority climbs the chain, so the row each submenu hangs from gains priority too.
    if (parentView_ && parentView_->openViewer_)
        parentView_->GivePriority(parentView_->openViewer_);
}

void TBarView::SetChevronMoveItems(bool flag)
{
    // The viewers are rebuilt so the priority list is filled or left empty to match the flag.
    priorityListKept_ = flag;
    RecreateAllViewers();
}

void TBarView::GetTabOrderControls(std::vector<TWinControl *> &list)
{
    // The layout is brought up to date first, so OffEdge is current.
    EnsureLayout();
    for (const auto &viewer : viewers_)
        if (auto *item = dynamic_cast<TBarControlItem *>(viewer->Item()); item && viewer->OffEdge())
            if (auto *control = dynamic_cast<TWinControl *>(item->Control()))
                list.push_back(control);
}

TBarItemViewer *TBarView::FirstViewerByPriority() const
{
    auto good = [](const TBarItemViewer *v) { return v->show_ && !(v->Item()->ItemStyle() & Separator); };
    // With a priority list the most wanted viewer comes first; without one, viewer order is used.
    // Separators and hidden viewers are skipped.
    if (priorityListKept_) {
        for (TBarItemViewer *v : priorityList_)
            if (good(v))
                return v;
        return nullptr;
    }
    for (const auto &v : viewers_)
        if (good(v.get()))
            return v.get();
    return nullptr;
}

namespace {
bool IsSelectableViewer(const TBarItemViewer *v)
{
    // A clipped viewer still counts as selectable.
    return (v->Show() || v->Clipped()) && v->Item()->Visible() && (v->Item()->ItemStyle() & Selectable);
}
} // namespace

TBarItemViewer *TBarView::NextSelectable(TBarItemViewer *viewer, bool forward) const
{
    int n = ViewerCount();
    if (n == 0)
        return nullptr;
    // Without a viewer the search starts just outside the range, so the first step lands on index
    // 0 going forward or n-1 going back.
    int start = viewer ? IndexOfViewer(viewer) : (forward ? -1 : n);
    int i = start;
    for (int step = 0; step < n; ++step) {
        // The search wraps around. Example: with n=5, forward from index 4 gives 0; the viewer
        // itself is returned if it is the only selectable one.
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        if (IsSelectableViewer(Viewers(i)))
            return Viewers(i);
    }
    return nullptr;
}

TBarItemViewer *TBarView::FirstKeyboardViewer() const
{
    TBarItemViewer *fallback = nullptr;
    for (const auto &v : viewers_)
        if (IsSelectableViewer(v.get())) {
            // Rows marked NotKeyboardSelectable are used only when no other selectable row exists.
            if (!(v->Item()->ItemStyle() & NotKeyboardSelectable))
                return v.get();
            if (!fallback)
                fallback = v.get();
        }
    return fallback;
}

TBarItemViewer *TBarView::NextViewerByAccel(TBarItemViewer *viewer, char32_t ch, bool &unique, bool explicitOnly) const
{
    unique = false;
    int n = ViewerCount();
    if (n == 0)
        return nullptr;
    // Passes: 0 enabled rows with a matching accelerator, 1 disabled rows with one, 2 enabled rows
    // without an accelerator matched on their first character (never for a space), 3 the same for
    // disabled rows.
    auto matches = [&](const TBarItemViewer *v, int pass) {
        if (!IsSelectableViewer(v) || !v->CaptionShown())
            return false;
        bool enabled = v->Item()->Enabled();
        if ((pass % 2 == 0) != enabled)
            return false;
        std::string caption = v->GetCaptionText();
        char32_t accel = FindAccelChar(caption);
        if (pass < 2)
            return accel != 0 && SameCharIgnoringCase(accel, ch);
        return accel == 0 && ch != U' ' && SameCharIgnoringCase(FirstChar(caption), ch);
    };
    int start = viewer ? IndexOfViewer(viewer) : -1;
    // explicitOnly limits the search to the accelerator passes 0 and 1.
    for (int pass = 0; pass < (explicitOnly ? 2 : 4); ++pass) {
        for (int step = 1; step <= n; ++step) {
            int i = ((start + step) % n + n) % n;
            if (!matches(Viewers(i), pass))
                continue;
            // The disabled passes report unique at once; the enabled passes report it only when no
            // other viewer matches in the same pass.
            if (pass % 2 == 1)
                unique = true;
            else {
                unique = true;
                for (int k = 1; k < n; ++k) {
                    int j = (i + k) % n;
                    if (matches(Viewers(j), pass)) {
                        unique = false;
                        break;
                    }
                }
            }
            return Viewers(i);
        }
    }
    return nullptr;
}

void TBarView::SetAccelsVisible(bool show)
{
    // With hidden accelerators, hiding them is honoured only when the system setting does not ask
    // for underlines.
    if ((style_ & vsUseHiddenAccels) && !show)
        show = ShowAccelUnderlines();
    bool now = (state_ & vsShowAccels) != 0;
    if (show == now)
        return;
    state_ = show ? (state_ | vsShowAccels) : (state_ & ~vsShowAccels);
    // Only viewers whose caption has an accelerator are repainted.
    for (const auto &v : viewers_)
        if (FindAccelChar(v->GetCaptionText()) != 0)
            InvalidateViewer(v.get());
}

void TBarView::InitiateActions()
{
    for (const auto &v : viewers_)
        v->Item()->InitiateAction();
}

bool TBarView::IsAncestorOf(const TBarView *view) const
{
    // The view counts as its own ancestor.
    for (; view; view = view->parentView_)
        if (view == this)
            return true;
    return false;
}

TBarView *TBarView::GetRootView()
{
    TBarView *v = this;
    while (v->parentView_)
        v = v->parentView_;
    return v;
}

TBarView *TBarView::GetToolbarView()
{
    for (TBarView *v = this; v; v = v->parentView_)
        if (v->isToolbar_)
            return v;
    return nullptr;
}

// ---------------------------------------------------------------- timers

void TBarView::StartTimer(int id, int ms)
{
    // Starting a timer restarts it; only popups with a window use timers, and the bit is set only
    // when SetTimer succeeds, so StopTimer never kills a timer that was never made.
    StopTimer(id);
    if (!isPopup_ || !window_)
        return;
    // Timers of the popup window, whose WM_TIMER the menu loop (or the
    // window) hands back to TimerElapsed.
    if (SetTimer(window_, kPopupTimerBase + static_cast<unsigned>(id), ms))
        timers_ |= 1u << id;
}

void TBarView::StopTimer(int id)
{
    if (!(timers_ & (1u << id)))
        return;
    KillTimer(window_, kPopupTimerBase + static_cast<unsigned>(id));
    timers_ &= ~(1u << id);
}

void TBarView::StopAllTimers()
{
    // Ids 0 to 3 cover every timer a view uses.
    for (int id = 0; id < 4; ++id)
        StopTimer(id);
}

void TBarView::TimerElapsed(int id)
{
    switch (id) {
    // The open and close timers both lead to SubmenuTimerElapsed.
    case 0:
    case 1:
        SubmenuTimerElapsed(false);
        break;
    case 2:
        // Scrolling repeats while its arrow is shown; once the arrow goes, the timer stops.
        if (showUpArrow_)
            Scroll(false);
        else
            StopTimer(2);
        break;
    case 3:
        if (showDownArrow_)
            Scroll(true);
        else
            StopTimer(3);
        break;
    default:
        break;
    }
}

void TBarView::SetOpenPopup(TBarPopupWindow *window, TBarView *view, TBarItemViewer *viewer)
{
    openPopup_ = window;
    openViewerView_ = view;
    openViewer_ = viewer;
    // The free notification lets Notification clear all three links when the popup window is
    // destroyed.
    if (window)
        window->FreeNotification(this);
}

bool TBarView::ViewerHintInfo(TBarItemViewer *viewer, THintInfo &info) const
{
    if (!viewer || !info.HintControl)
        return false;
    std::string text = viewer->GetViewerHint();
    if (text.empty())
        return false;
    TRect b = viewer->BoundsRect();
    // The viewer's bounds are mapped from the view's client area through screen coordinates into
    // the hint control's client area.
    TPoint topLeft = info.HintControl->ScreenToClient(ClientToScreen(TPoint{b.Left, b.Top}));
    info.CursorRect = TRect{topLeft.X, topLeft.Y, topLeft.X + b.Width(), topLeft.Y + b.Height()};
    info.HintStr = text;
    return true;
}
