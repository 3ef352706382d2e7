// Editing the chart with the mouse and the keyboard: selecting, moving and
// stretching bars, carrying bars and rows with Shift, put-chart and group-set
// modes, the in-place text editor, and Esc and Delete.
#include "schedule/Main.h"

#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Bars and the drag preview are clipped to 10 pixels beyond the chart's left and right edges,
// never to the edge itself.
constexpr int kOffChart = 10;  // bars and the preview reach this far past either edge

std::string ShownDate(TDateTime date) { return FormatDateTime("yyyy/MM/dd", date); }

// The end is exclusive: a whole-day end shows the day before.
std::string ShownEndDate(TDateTime end)
{
    // End dates are exclusive. An end at the very start of day 10 equals its truncation and shows
    // day 9. An end at noon of day 10 is still within day 10 and shows day 10.
    TDateTime last = std::trunc(end);
    if (last == end)
        last -= 1;
    return ShownDate(last);
}

std::string SpanText(TDateTime start, TDateTime end)
{
    // The status-bar text for a span: the start date, then the last day the bar covers.
    return "開始" + ShownDate(start) + "  終了" + ShownEndDate(end);
}

void FocusIfShown(TWinControl &control)
{
    // Focus is moved only to a control that has a window and can take it, so a hidden control
    // never raises on SetFocus.
    if (control.HandleAllocated() && control.CanFocus())
        control.SetFocus();
}

// A row caption far from the view has no window until it takes the focus.
void FocusCaption(TMemo &caption)
{
    // No HandleAllocated check here: focusing the caption is what gives a far-off caption its
    // window.
    if (caption.CanFocus())
        caption.SetFocus();
}

} // namespace

// ---------------------------------------------------------------- shared pieces

void TfrmMain::BindEditingHandlers()
{
    // Every chart, band and caption event from host_ is routed to the form's handlers below. The
    // lambdas capture the form, so the handlers run on this form.
    host_.ChartMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        txtChartMouseDown(s, b, sh, x, y);
    };
    host_.ChartMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { txtChartMouseMove(s, sh, x, y); };
    host_.ChartMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        txtChartMouseUp(s, b, sh, x, y);
    };
    host_.BandMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        shpItemMouseDown(s, b, sh, x, y);
    };
    host_.BandMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { shpItemMouseMove(s, sh, x, y); };
    host_.BandDragOver = [this](TObject *s, TObject *src, int x, int y, TDragState st, bool &a) {
        shpItemDragOver(s, src, x, y, st, a);
    };
    host_.BandDragDrop = [this](TObject *s, TObject *src, int x, int y) { shpItemDragDrop(s, src, x, y); };
    host_.ItemEnter = [this](TObject *s) { memItemEnter(s); };
    host_.ItemMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        memItemMouseDown(s, b, sh, x, y);
    };
    host_.ItemMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { memItemMouseMove(s, sh, x, y); };
    host_.ItemDragOver = [this](TObject *s, TObject *src, int x, int y, TDragState st, bool &a) {
        memItemDragOver(s, src, x, y, st, a);
    };
    host_.ItemDragDrop = [this](TObject *s, TObject *src, int x, int y) { memItemDragDrop(s, src, x, y); };

    // A press on the chart background or the item panel clears every chart popup item, so a popup
    // opened there offers nothing.
    auto disableChartPopup = [this](TObject *, TMouseButton, TShiftState, int, int) { DisableChartPopupItems(); };
    imgBase->OnMouseDown = disableChartPopup;
    pnlItem->OnMouseDown = disableChartPopup;
    pmn1->OnPopup = [this](TObject *) { pmn1Popup(); };
    memChartComment->OnExit = [this](TObject *) { CommitChartComment(); };
    // Each keystroke in the bar text editor marks the document modified, even before
    // CommitChartComment writes the text to the bar.
    memChartComment->OnChange = [](TObject *) { Modified = true; };
    edtHdTitle->OnEnter = [this](TObject *s) { edtHdTitleEnter(s); };
    OnKeyDown = [this](TObject *s, int &key, TShiftState shift) { FormKeyDown(s, key, shift); };
}

// ---------------------------------------------------------------- the chart popup

void TfrmMain::DisableChartPopupItems()
{
    // Every chart popup item is switched off. The band and bar variants below start from this and
    // switch on only their own items.
    for (TMenuItem *m : {mitChartAdd2, mitChartDelete2, mitColorChange2, mitFontColorChange2, mitCut2, mitCopy2,
                         mitPaste, mitChartInfo2})
        m->SetEnabled(false);
}

void TfrmMain::EnableBandPopupItems()
{
    DisableChartPopupItems();
    mitChartAdd2->SetEnabled(true);
    // Paste is offered only while a bar is on the clipboard.
    mitPaste->SetEnabled(FClipChart != nullptr);
}

void TfrmMain::EnableBarPopupItems()
{
    DisableChartPopupItems();
    for (TMenuItem *m : {mitChartDelete2, mitColorChange2, mitFontColorChange2, mitCut2, mitCopy2, mitChartInfo2})
        m->SetEnabled(true);
}

// Free notification is registered on the band, so Notification clears FPopupBand when that band is
// destroyed. Any earlier band is unregistered first, and setting the same band again does nothing.
void TfrmMain::SetPopupBand(TShape *band)
{
    if (FPopupBand == band)
        return;
    if (FPopupBand)
        FPopupBand->RemoveFreeNotification(this);
    FPopupBand = band;
    if (band)
        band->FreeNotification(this);
}

void TfrmMain::Notification(TComponent *component, TOperation operation)
{
    // The base class handles the notification first. Afterwards only the removal of the remembered
    // popup band matters here.
    TForm::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FPopupBand)
        FPopupBand = nullptr;
}

// The popup also opens over the chart's other children (a progress strip,
// the in-place editor, the drag preview), whose presses set no items: the
// bar and band items are offered only for the band or the selected bar the
// right press was on, nothing otherwise.
void TfrmMain::pmn1Popup()
{
    const TComponent *source = pmn1->PopupComponent();
    if (source && source == FPopupBand)
        EnableBandPopupItems();
    else if (source && SelectedChart && source == SelectedChart->FBar.get())
        EnableBarPopupItems();
    else
        DisableChartPopupItems();
}

// ---------------------------------------------------------------- selection

void TfrmMain::DeselectChart()
{
    // With no selection there is nothing to undo, so the main-menu Copy and Cut items are left as
    // they are.
    if (!SelectedChart)
        return;
    SelectedChart->FSelected = false;
    // Unmarking a bar is the reverse of SelectChart: plain font, bevel colour 0, and Copy and Cut
    // switched off.
    SelectedChart->FBar->Font().SetStyle(0);
    SelectedChart->FBar->SetBevelColor(0);
    SelectedChart = nullptr;
    mitCopy1->SetEnabled(false);
    mitCut1->SetEnabled(false);
}

void TfrmMain::SelectChart(TChart &chart)
{
    // The previous bar is unmarked only when it is a different bar. Selecting the same bar again
    // just applies the marks again.
    if (SelectedChart && SelectedChart != &chart) {
        SelectedChart->FSelected = false;
        SelectedChart->FBar->Font().SetStyle(0);
        SelectedChart->FBar->SetBevelColor(0);
    }
    chart.FSelected = true;
    chart.FBar->Font().SetStyle(fsBold);
    chart.FBar->SetBevelColor(SelectColor);
    SelectedChart = &chart;
}

void TfrmMain::LoadFontToolbar(const TChart &chart)
{
    for (TControl *c : std::initializer_list<TControl *>{cmbChartCnt, cmbFontName, cmbFontSize, pnlFontColor,
                                                         pnlBgColor, cmbAlignment})
        c->SetEnabled(true);
    // A bar's Tag holds the index of its row in ItemList. The line-count box is filled only when
    // that index is in range.
    long row = chart.FBar->Tag();
    if (row >= 0 && row < static_cast<long>(ItemList.size()))
        cmbChartCnt->SetText(IntToStr(ItemList[static_cast<size_t>(row)]->FLineCount));
    cmbFontName->SetText(chart.FBar->Font().Name());
    cmbFontSize->SetText(IntToStr(chart.FBar->Font().Size()));
    // Only the three known alignments set the alignment box. Any other alignment leaves the box's
    // text unchanged.
    switch (chart.FBar->Alignment()) {
    case taLeftJustify: cmbAlignment->SetText("左寄せ"); break;
    case taCenter: cmbAlignment->SetText("中央"); break;
    case taRightJustify: cmbAlignment->SetText("右寄せ"); break;
    }
    pnlFontColor->SetColor(chart.FBar->Font().Color());
    pnlBgColor->SetColor(chart.FBar->Color());
}

void TfrmMain::EndModes()
{
    // Leaves the put-chart and group-set modes and restores the cursor. A GroupSetColor of -1
    // means group-set mode is off.
    FPutChartMode = false;
    GroupSetName.clear();
    GroupSetColor = static_cast<TColor>(-1);
    Screen().SetCursor(crDefault);
}

void TfrmMain::CommitChartComment()
{
    // Nothing to commit while the in-place editor is hidden.
    if (!memChartComment->Visible())
        return;
    // The caption is written, and Modified set, only when the text differs from the bar's caption.
    if (SelectedChart && SelectedChart->FBar->Caption() != memChartComment->Text()) {
        SelectedChart->FBar->SetCaption(memChartComment->Text());
        Modified = true;
    }
    memChartComment->Hide();
    stb1->SetPanelText(1, "");
    // Focus goes to the inert target txtDummy, so later keys are not typed into a caption or
    // editor.
    FocusIfShown(*txtDummy);
}

// ---------------------------------------------------------------- bars

void TfrmMain::PlaceDragPreview(const TChart &chart)
{
    // The preview is a 2-pixel strip just above the bar. Its ends are clipped like the bar's: x1 =
    // -40 gives a left of -10, and an x2 past the chart width plus 10 is cut there. The width is
    // at least 1.
    int x1 = DateToPixel(PixelsPerDay, chart.FStartDate);
    int x2 = DateToPixel(PixelsPerDay, chart.FEndDate);
    int limit = pnlBase->Width() + kOffChart;
    int left = x1 <= -kOffChart ? -kOffChart : x1;
    int right = std::min(x2, limit);
    pnlChartSelect->SetBounds(left, chart.FBar->Top() - 2, std::max(1, right - left), 2);
}

void TfrmMain::txtChartMouseDown(TObject *sender, TMouseButton button, TShiftState shift, int x, int)
{
    auto *bar = static_cast<TBevelLabel *>(sender);
    // Presses to the right of the bar's drawn width are ignored.
    if (x > bar->WidthEx())
        return;
    // Any open bar text is committed before the selection changes.
    CommitChartComment();
    TChart *chart = FindChart(bar);
    if (!chart)
        return;
    SelectChart(*chart);
    FocusIfShown(*txtDummy);
    mitCopy1->SetEnabled(true);
    mitCut1->SetEnabled(true);
    stb1->SetPanelText(1, SpanText(chart->FStartDate, chart->FEndDate));
    long row = bar->Tag();
    if (row >= 0 && row < static_cast<long>(ItemList.size()))
        SelectItem(ItemList[static_cast<size_t>(row)].get());
    UpdateItemCounter();
    LoadFontToolbar(*chart);

    // Group-set mode comes first: the press assigns the group name and colour instead of starting
    // an edit or a drag.
    if (GroupSetColor != static_cast<TColor>(-1)) {
        chart->FGroup = GroupSetName;
        bar->SetColor(GroupSetColor);
        pnlBgColor->SetColor(GroupSetColor);
        ChartHintText(*chart);
        Modified = true;
    } else if (shift & ssDouble) {
        // The editor opens over the lower half of the bar, with its left edge never left of the
        // chart.
        memChartComment->SetBounds(std::max(bar->Left(), 0), bar->Top() + bar->Height() / 2, memChartComment->Width(),
                                   memChartComment->Height());
        memChartComment->SetText(bar->Caption());
        memChartComment->Show();
        memChartComment->BringToFront();
        FocusIfShown(*memChartComment);
    } else if (button == mbRight) {
        bar->BringToFront();
        EnableBarPopupItems();
    } else if (button == mbLeft && (shift & ssShift)) {
        bar->BeginDrag(true);
    } else if (button == mbLeft) {
        PlaceDragPreview(*chart);
        // Double buffering is switched off while the preview is shown. txtChartMouseUp switches it
        // back on.
        if (DoubleBufferedOn)
            pnlBase->SetDoubleBuffered(false);
        pnlChartSelect->Show();
        pnlChartSelect->BringToFront();
        FPressX = x;
        // The press point picks the drag: within 2 pixels of the left edge stretches the start
        // (1), within 3 of the right edge stretches the end (2), anywhere else moves the bar (0).
        // For a bar 50 wide, x = 47 or more stretches the end.
        ChartDragState = x <= 2 ? 1 : x >= bar->WidthEx() - 3 ? 2 : 0;
    }
}

void TfrmMain::txtChartMouseMove(TObject *sender, TShiftState, int x, int)
{
    // In group-set mode the cursor and preview are left alone.
    if (GroupSetColor != static_cast<TColor>(-1))
        return;
    auto *bar = static_cast<TBevelLabel *>(sender);
    // The same edge zones as txtChartMouseDown get the resize cursor.
    bar->SetCursor(x <= 2 || x >= bar->WidthEx() - 3 ? crSizeWE : 6);
    stb1->SetPanelText(2, "Shiftキーを押しながらチャートをDragできます。");
    // State 3 means no drag is under way; txtChartMouseUp sets it when a drag ends.
    if (ChartDragState == 3)
        return;
    TChart *chart = FindChart(bar);
    if (!chart)
        return;
    int x1 = DateToPixel(PixelsPerDay, chart->FStartDate);
    int x2 = DateToPixel(PixelsPerDay, chart->FEndDate);
    int d = x - FPressX;
    int top = pnlChartSelect->Top();
    // A move shifts both ends by the mouse offset d, clipped like the bar. The dates shown are
    // unclipped, and they appear only while the preview is visible.
    if (ChartDragState == 0) {
        int left = std::max(x1 + d, -kOffChart);
        int right = std::min(x2 + d, pnlBase->Width() + kOffChart);
        pnlChartSelect->SetBounds(left, top, std::max(1, right - left), 2);
        if (pnlChartSelect->Visible())
            stb1->SetPanelText(1, SpanText(PixelToDate(x1 + d), PixelToDate(x2 + d)));
    } else if (ChartDragState == 1) {
        int left = x1 + d;
        // The start edge cannot pass the end. With x1 = 100, x2 = 160 and d = 70, left is 170,
        // beyond 159, so the preview becomes 1 pixel wide at 159.
        int width = left > x2 - 1 ? 1 : x2 - left;
        left = std::min(left, x2 - 1);
        pnlChartSelect->SetBounds(left, top, width, 2);
        stb1->SetPanelText(1, SpanText(PixelToDate(left), chart->FEndDate));
    } else if (ChartDragState == 2) {
        // Only the end edge moves. The preview's left is kept from its placement at the press.
        int left = pnlChartSelect->Left();
        int width = std::max(1, x2 + d - left);
        pnlChartSelect->SetBounds(left, top, width, 2);
        stb1->SetPanelText(1, SpanText(chart->FStartDate, PixelToDate(left + width)));
    }
}

namespace {

// Steps the dragged edge outwards until the bar has a length. Below one pixel
// per day a single pixel is already more than a day, so at least one step is
// always tried, and a bar that still has none gets one day.
void RepairZeroLength(const TfrmMain &form, int state, int previewLeft, int previewRight, TDateTime &start,
                      TDateTime &end)
{
    // Only a stretch (states 1 and 2) that has collapsed to no length is repaired.
    if (start != end || (state != 1 && state != 2))
        return;
    // At 20 pixels per day up to 21 one-pixel steps are tried. At 0.5 pixels per day the count is
    // at least 2.
    int steps = std::max(1, RoundInt(PixelsPerDay)) + 1;
    for (int i = 1; i <= steps && start == end; ++i) {
        if (state == 1)
            start = form.PixelToDate(previewLeft - i);
        else
            end = form.PixelToDate(previewRight + i);
    }
    if (start == end) {
        // If no step gave a length, the stretched side is set one day from the other.
        if (state == 1)
            start = end - 1;
        else
            end = start + 1;
    }
}

} // namespace

void TfrmMain::txtChartMouseUp(TObject *sender, TMouseButton, TShiftState, int x, int)
{
    auto *bar = static_cast<TBevelLabel *>(sender);
    bar->BringToFront();
    // Mouse-ups with no drag under way only raise the bar.
    if (ChartDragState == 3)
        return;
    if (DoubleBufferedOn)
        pnlBase->SetDoubleBuffered(true);
    TChart *chart = FindChart(bar);
    // A release at the press point changes no dates: the drag just ends and the preview is hidden.
    if (x == FPressX || !chart) {
        ChartDragState = 3;
        pnlChartSelect->Hide();
        return;
    }
    int x1 = DateToPixel(PixelsPerDay, chart->FStartDate);
    int x2 = DateToPixel(PixelsPerDay, chart->FEndDate);
    int previewLeft = pnlChartSelect->Left();
    int previewRight = previewLeft + pnlChartSelect->Width();
    int state = ChartDragState;
    TDateTime start, end;
    if (state == 0) {
        // A move keeps the bar's length: the end is the new start plus FDuration.
        start = PixelToDate(x1 + x - FPressX);
        end = static_cast<TDateTime>(start + chart->FDuration);
    } else if (state == 1) {
        // A stretch takes the dragged edge from the preview and keeps the other edge at the bar's
        // current pixel.
        start = PixelToDate(previewLeft);
        end = PixelToDate(x2);
    } else {
        start = PixelToDate(x1);
        end = PixelToDate(previewRight);
    }
    RepairZeroLength(*this, state, previewLeft, previewRight, start, end);
    // Dragged past an end of the calendar, a moved bar stops against it with
    // its length, a stretched edge at it.
    if (state == 0) {
        KeepSpanInCalendar(start, end);
    } else {
        start = HeldToCalendar(start);
        end = HeldEnd(start, end);
    }
    chart->FStartDate = start;
    chart->FEndDate = end;
    // FDuration is derived again from the final dates, so a later move keeps the new length.
    chart->FDuration = static_cast<long double>(end) - start;
    ChartDragState = 3;

    int width = pnlBase->Width();
    int startPixel = DateToPixel(PixelsPerDay, start);
    int endPixel = DateToPixel(PixelsPerDay, end);
    // The bar is laid out with the same clipping as the preview, and its width is never negative.
    int left = startPixel <= -kOffChart ? -kOffChart : startPixel;
    bar->SetLeft(left);
    bar->SetWidthEx(std::max(0, std::min(endPixel, width + kOffChart) - left));
    // Like the redraw: a bar wholly outside the chart is hidden.
    bool outside = startPixel > width || endPixel < 0;
    bar->SetVisible(!outside);
    stb1->SetPanelText(1, "");
    if (chart->FProgressBar) {
        // The progress strip follows the bar only when JissekiHyouji is 0. Its width is the bar
        // width times FRitsu percent, truncated: 80 pixels at 37.5 gives 30.
        if (JissekiHyouji == 0) {
            chart->FProgressBar->SetLeft(bar->Left());
            chart->FProgressBar->SetWidthEx(static_cast<int>(std::trunc(bar->WidthEx() * chart->FRitsu / 100)));
        }
        if (outside)
            chart->FProgressBar->Hide();
    }
    ChartHintText(*chart);
    if (AutoMove)
        AutoMoveCharts(static_cast<int>(bar->Tag()), chart->FLine, state == 2);
    bar->Invalidate();
    pnlChartSelect->Hide();
    Modified = true;
}

// ---------------------------------------------------------------- line bands

void TfrmMain::shpItemMouseDown(TObject *sender, TMouseButton button, TShiftState, int x, int y)
{
    auto *band = static_cast<TShape *>(sender);
    CommitChartComment();
    if (button == mbRight) {
        // The press point is kept in FPopupX and FPopupY, and the band is remembered, so pmn1Popup
        // enables the band items for this band.
        FPopupX = x;
        FPopupY = y;
        SetPopupBand(band);
        EnableBandPopupItems();
        return;
    }
    long rowIndex = band->Tag();
    // Only a left press on a band whose row index is in range selects the row.
    if (button != mbLeft || rowIndex < 0 || rowIndex >= static_cast<long>(ItemList.size()))
        return;
    TItem &row = *ItemList[static_cast<size_t>(rowIndex)];
    SelectItem(&row);
    UpdateItemCounter();
    cmbChartCnt->SetText(IntToStr(row.FLineCount));
    if (FPutChartMode) {
        // In put-chart mode the press adds a bar at x, loads its font settings if a bar is then
        // selected, and leaves the mode.
        AddChart(*band, x, false);
        if (SelectedChart)
            LoadFontToolbar(*SelectedChart);
        cmbAlignment->SetText("中央");
        FocusIfShown(*txtDummy);
        EndModes();
    } else {
        // Outside put-chart mode a band press moves the focus to its row caption.
        FocusCaption(*row.FMemo);
    }
}

void TfrmMain::shpItemMouseMove(TObject *, TShiftState, int, int)
{
    stb1->SetPanelText(1, "");
    stb1->SetPanelText(2, "");
}

void TfrmMain::shpItemDragOver(TObject *, TObject *source, int, int, TDragState, bool &accept)
{
    // Only bars may be dropped on a line band.
    auto *control = dynamic_cast<TControl *>(source);
    // Only controls that belong to a chart are accepted.
    accept = control && FindChart(control) != nullptr;
}

void TfrmMain::shpItemDragDrop(TObject *sender, TObject *source, int, int)
{
    auto *band = static_cast<TShape *>(sender);
    auto *control = dynamic_cast<TControl *>(source);
    // Only the selected bar may be dropped. Drops from any other control are ignored.
    if (!SelectedChart || !control || FindChart(control) != SelectedChart)
        return;
    long from = SelectedChart->FBar->Tag();
    long to = band->Tag();
    if (from < 0 || from >= static_cast<long>(ItemList.size()) || to < 0 || to >= static_cast<long>(ItemList.size()))
        return;
    auto &source_charts = ItemList[static_cast<size_t>(from)]->FCharts;
    auto it = std::find_if(source_charts.begin(), source_charts.end(),
                           [](const auto &c) { return c.get() == SelectedChart; });
    if (it == source_charts.end())
        return;
    // The chart's ownership moves from its old row's list to the target row. The reference is
    // taken before the pointer is moved into the new list.
    std::unique_ptr<TChart> moved = std::move(*it);
    source_charts.erase(it);
    TItem &row = *ItemList[static_cast<size_t>(to)];
    TChart &chart = *moved;
    row.FCharts.push_back(std::move(moved));
    SelectItem(&row);
    UpdateItemCounter();
    // The bar's line becomes the index of the target band in the row's line list.
    for (int j = 0; j < row.FLineCount; ++j)
        if (row.FLines[static_cast<size_t>(j)].get() == band)
            chart.FLine = j;
    chart.FBar->SetTag(to);
    // The bar is sized to the band: for a 30-pixel band it starts 6 below the band's top and is 15
    // high. The progress strip sits on the bar's bottom pixel.
    chart.FBar->SetBounds(chart.FBar->Left(), band->Top() + band->Height() / 5, chart.FBar->Width(),
                          band->Height() - band->Height() / 2);
    if (chart.FProgressBar)
        chart.FProgressBar->SetTop(chart.FBar->Top() + chart.FBar->Height() - 1);
    if (AutoMove)
        AutoMoveCharts(static_cast<int>(to), chart.FLine);
    pnlChartSelect->Hide();
    Modified = true;
}

// ---------------------------------------------------------------- row captions

void TfrmMain::memItemEnter(TObject *sender)
{
    auto *memo = static_cast<TMemo *>(sender);
    // A caption's Tag is its row index in ItemList.
    long rowIndex = memo->Tag();
    if (rowIndex < 0 || rowIndex >= static_cast<long>(ItemList.size()))
        return;
    const TItem &row = *ItemList[static_cast<size_t>(rowIndex)];
    SelectItem(ItemList[static_cast<size_t>(rowIndex)].get());
    UpdateItemCounter();
    for (TControl *c : std::initializer_list<TControl *>{cmbChartCnt, cmbFontName, cmbFontSize, pnlFontColor,
                                                         pnlBgColor})
        c->SetEnabled(true);
    // Captions have no alignment setting, so the alignment box is disabled while a caption has the
    // focus.
    cmbAlignment->SetEnabled(false);
    cmbChartCnt->SetText(IntToStr(row.FLineCount));
    cmbFontName->SetText(memo->Font().Name());
    cmbFontSize->SetText(IntToStr(memo->Font().Size()));
    pnlFontColor->SetColor(memo->Font().Color());
    pnlBgColor->SetColor(memo->Color());
    // Entering a caption clears the bar selection and any mode.
    DeselectChart();
    EndModes();
}

void TfrmMain::memItemMouseDown(TObject *sender, TMouseButton button, TShiftState shift, int, int)
{
    auto *memo = static_cast<TMemo *>(sender);
    if (button == mbRight) {
        // A right press gives the caption the focus.
        FocusCaption(*memo);
    } else if (button == mbLeft && (shift & ssShift)) {
        long rowIndex = memo->Tag();
        if (rowIndex >= 0 && rowIndex < static_cast<long>(ItemList.size()))
            SelectItem(ItemList[static_cast<size_t>(rowIndex)].get());
        memo->BeginDrag(true);
    }
}

void TfrmMain::memItemMouseMove(TObject *sender, TShiftState, int, int)
{
    // The status bar shows the caption's height in pixels.
    stb1->SetPanelText(1, "項目の高さ:" + IntToStr(static_cast<TControl *>(sender)->Height()));
    stb1->SetPanelText(2, "Shiftキーを押しながら項目をDragできます。");
}

namespace {

bool IsRowCaption(const TObject *object)
{
    // A linear search over every row's caption control.
    return std::any_of(ItemList.begin(), ItemList.end(),
                       [object](const auto &row) { return row->FMemo.get() == object; });
}

} // namespace

void TfrmMain::memItemDragOver(TObject *, TObject *source, int, int, TDragState, bool &accept)
{
    // Only row captions may be dropped on a row caption.
    accept = IsRowCaption(source);
}

void TfrmMain::memItemDragDrop(TObject *sender, TObject *source, int, int)
{
    // A drop needs both a row caption as source and a selected row.
    if (!IsRowCaption(source) || !SelectedItem)
        return;
    auto *target = static_cast<TMemo *>(sender);
    // Covers the window while the rows are rearranged.
    auto cover = std::make_unique<TPanel>(nullptr);
    cover->SetColor(clWhite);
    cover->SetBevelOuter(bvNone);
    cover->SetBounds(0, 0, ClientWidth(), ClientHeight());
    cover->SetParent(this);
    cover->BringToFront();
    // Dropping a caption on its own row rearranges nothing. Otherwise RelayoutItems gets the
    // target's row index.
    if (target != SelectedItem->FMemo.get()) {
        RelayoutItems(static_cast<int>(target->Tag()));
        UpdateItemCounter();
    }
}

// ---------------------------------------------------------------- title and keys

void TfrmMain::edtHdTitleEnter(TObject *)
{
    // Entering the title clears the row and bar selection and any mode.
    DisableFontControls();
    SelectedItem = nullptr;
    DeselectChart();
    EndModes();
}

namespace {

// Whether the control takes typed text (the inert focus target does not count).
bool EditsText(const TWinControl *control, const TWinControl *inert)
{
    // txtDummy only holds the focus, so it counts as taking no text.
    if (!control || control == inert)
        return false;
    if (dynamic_cast<const TCustomEdit *>(control))
        return true;
    auto *combo = dynamic_cast<const TComboBox *>(control);
    // Of combo boxes, only those with csDropDown style take typed text.
    return combo && combo->Style() == csDropDown;
}

} // namespace

void TfrmMain::FormKeyDown(TObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        // Esc ends the put-chart and group-set modes and is consumed.
        EndModes();
        key = 0;
    } else if (key == VK_DELETE) {
        // Delete is left to the control while the bar text editor is open or a text control has
        // the focus.
        if (memChartComment->Visible() || EditsText(FocusedControl(), txtDummy))
            return;
        // The key is consumed only when DeleteChart reports that something was deleted.
        if (DeleteChart())
            key = 0;
    }
}
