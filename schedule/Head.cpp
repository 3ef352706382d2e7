/*
 * Implements the schedule model: date limits and comparers, the working-day count over a holiday
 * list, reading and writing the holiday file, the shared settings globals, and the row (TItem) and
 * bar (TChart) objects. Rows and bars build their widgets from the settings globals as they stand
 * at construction. They bind to ModelHost's panels and handlers only when a host is set. A row
 * enters the unordered placedItems list on construction, and SetPlacedRedraw keeps it there while
 * its bars are not hidden. WorkingDays reads a sorted, de-duplicated holiday copy cached per
 * thread and rebuilt only when the list differs from the last one seen.
 */
#include "schedule/Head.h"

#include "platform/core/Encoding.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Services.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cmath>

const std::array<std::string, 7> WeekdayNames = {"日", "月", "火", "水", "木", "金", "土"};

TDateTime StartDate = 0;
std::vector<TDateTime> HolidayList;
std::string DateIniDir;

namespace {

// Pins a value outside the int range to the nearest end instead of wrapping; for example,
// 3,000,000,000 gives 2147483647.
int ClampToInt(long long value)
{
    if (value > 2147483647LL)
        return 2147483647;
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int.
    if (value < -2147483648LL)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// Appended to DateIniDir, which carries its own trailing separator.
const char *kHolidayFile = "Date.ini";

} // namespace

int CompareChartStart(TDateTime a, TDateTime b)
{
    // Held to the 32-bit range rather than wrapped: starts more than some 5,900
    // years apart would otherwise sort the wrong way round, and auto-move would
    // carry the earlier bar to the later one.
    return ClampToInt(RoundHalfEven((static_cast<long double>(a) - b) * 1000));
}

int CompareEventDate(TDateTime a, TDateTime b)
{
    // The day difference is rounded to a whole number, so 102.4 against 102.0 gives 0 (equal) and
    // 104.0 against 102.0 gives 2.
    return ClampToInt(RoundHalfEven(static_cast<long double>(a) - b));
}

int CompareHoliday(TDateTime a, TDateTime b)
{
    return ClampToInt(RoundHalfEven(static_cast<long double>(a) - b));
}

int DateToPixel(long double pixelsPerDay, TDateTime date)
{
    // Example: 20 pixels per day, StartDate 100 and date 102.5 give round(50) = 50.
    return ClampToInt(RoundHalfEven(pixelsPerDay * (static_cast<long double>(date) - StartDate)));
}

namespace {

enum class TPeriodFit { Fits, StartsBeforeTheFirstDate, EndsPastTheLastDate };

// The one place that decides whether the days shown from a start are all dates.
TPeriodFit FitOfPeriod(TDateTime start, int days)
{
    // Only the day part is tested; the time of day never changes the fit.
    if (std::trunc(start) < FirstDate)
        return TPeriodFit::StartsBeforeTheFirstDate;
    if (std::trunc(start) > LastFittingStart(days))
        return TPeriodFit::EndsPastTheLastDate;
    return TPeriodFit::Fits;
}

} // namespace

std::string PeriodRefusal(TDateTime start, int days)
{
    const TPeriodFit fit = FitOfPeriod(start, days);
    // An empty result means the start is allowed, so callers can test for emptiness alone.
    if (fit == TPeriodFit::Fits)
        return "";
    const std::string period = FormatDateTime("yyyy/MM/dd", start) + " から " + IntToStr(days) + " 日間の表示は ";
    if (fit == TPeriodFit::StartsBeforeTheFirstDate)
        return period + "0001/01/01 より前に始まるため、その日付にはできません。";
    return period + "9999/12/31 を越えるため、その日付にはできません。";
}

TDateTime LastFittingStart(int days)
{
    // A count of 0 or less is treated as 1 day; 7 days give LastDate - 6, so the seventh day is
    // 9999/12/31.
    return LastDate - std::max(days, 1) + 1;
}

TDateTime NearestFittingStart(TDateTime start, int days)
{
    // Uses the same test as PeriodRefusal, so the ends it moves to are the ones that message
    // names.
    switch (FitOfPeriod(start, days)) {
    case TPeriodFit::StartsBeforeTheFirstDate: return FirstDate;
    case TPeriodFit::EndsPastTheLastDate: return LastFittingStart(days);
    case TPeriodFit::Fits: break;
    }
    return start;
}

TDateTime HeldToCalendar(TDateTime date)
{
    // Far beyond either end (or no number at all) nothing is decoded.
    if (!(date < LastDate + 2))
        return LastDate;
    // The negated comparisons also send a NaN to LastDate, because every comparison with NaN is
    // false.
    if (!(date > FirstDate - 2))
        return FirstDate;
    int y, m, d;
    // Only dates within two days of either end reach here, and the decoded year decides exactly
    // where the calendar stops.
    DecodeDate(date, y, m, d);
    if (y > 9999)
        return LastDate;
    if (y < 1)
        return FirstDate;
    return date;
}

TDateTime HeldEnd(TDateTime start, TDateTime end)
{
    const TDateTime held = HeldToCalendar(end);
    // An end already in the calendar comes back as is; only an end that had to be held is compared
    // with the start.
    if (held == end)
        return end;
    // A start later on the calendar's last day keeps the bar at no length.
    return held < start ? start : held;
}

void KeepSpanInCalendar(TDateTime &start, TDateTime &end)
{
    // The length is taken before either end moves, so both corrections keep it.
    const long double length = static_cast<long double>(end) - start;
    if (HeldToCalendar(start) != start) {
        start = HeldToCalendar(start);
        end = static_cast<TDateTime>(start + length);
    }
    // Example: start LastDate + 5 and length 3 first become LastDate and LastDate + 3. That end is
    // then held to LastDate, the start goes to LastDate - 3, and the 3-day length survives.
    if (HeldToCalendar(end) != end) {
        end = HeldToCalendar(end);
        start = HeldToCalendar(static_cast<TDateTime>(end - length));
        end = HeldEnd(start, end);
    }
}

TDateTime FirstDayOfNextYear(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Counts the days left in this month including today, then adds each later month. For March 30
    // in a common year this is 2 + 275 = 277, which lands on January 1.
    int daysLeft = DaysInMonth(y, m) - d + 1;
    for (int later = m + 1; later <= 12; ++later)
        daysLeft += DaysInMonth(y, later);
    return std::trunc(date) + daysLeft;
}

namespace {

// The walk below needs a sorted list without repeats; the holiday file keeps
// its own order and may repeat a date. Every bar of a document asks with the
// same list, so the sorted copy is kept until the list changes.
const std::vector<TDateTime> &SortedHolidays(const std::vector<TDateTime> &holidays)
{
    // Each thread keeps its own pair, so the returned reference stays valid until that thread
    // calls again with a different list.
    thread_local std::vector<TDateTime> source, sorted;
    // A full element-by-element comparison is linear but avoids sorting again for every bar.
    if (holidays == source)
        return sorted;
    source = holidays;
    sorted.clear();
    for (TDateTime h : holidays)
        if (h != 0)
            sorted.push_back(h);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

} // namespace

long double WorkingDays(TDateTime startDate, TDateTime endDate, long double duration,
                        const std::vector<TDateTime> &holidays)
{
    const std::vector<TDateTime> &sorted = SortedHolidays(holidays);
    const long double s = startDate;
    const long double e = endDate;
    const long double firstDay = std::trunc(s);
    const long double lastDay = std::trunc(e);
    // Example: start 10.5, end 13.0, duration 2.5 and holidays 11 and 12. Both lie strictly
    // inside, so c falls to 0.5. A holiday on day 10 would instead take off the 0.5 of that first
    // day.
    long double c = duration;
    // Only holidays from the first to the last day count; start at the first of them.
    const long double from = std::min({s, firstDay, lastDay});
    // Holidays are TDateTime while the bound is long double, so the comparer converts each holiday
    // before comparing.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), from,
                               [](TDateTime h, long double v) { return static_cast<long double>(h) < v; });
    for (; it != sorted.end(); ++it) {
        const long double h = *it;
        if (h > s && lastDay > h)
            c -= 1;                                // a whole holiday inside the bar
        if (firstDay == h)
            c -= std::trunc(s + 1) - s;            // the part of the first day on a holiday
        if (lastDay == h) {
            c -= e - lastDay;                      // the part of the last, partial day
            break;
        }
        // The list is sorted, so once one holiday lies past both days every later one does too.
        if (h > firstDay && h > lastDay)
            break;
    }
    // Subtractions can exceed the duration when it is shorter than the span, so the result is
    // floored at 0.
    return c < 0 ? 0 : c;
}

std::string GetOSName()
{
    return Services().OSName();
}

std::string GetEnvVar(const std::string &name)
{
    std::string value = Services().GetEnv(name);
    // Drops everything from the first NUL byte on.
    value = value.substr(0, value.find('\0'));
    if (Cp932Length(value) <= 1023)
        return value;
    // Cut at a character boundary so that at most 1023 bytes remain.
    std::string cut;
    size_t i = 0;
    while (i < value.size()) {
        size_t next = i + 1;
        // A lead byte and its following 10xxxxxx bytes are taken as one unit, so a multi-byte
        // UTF-8 character is never split.
        while (next < value.size() && (static_cast<unsigned char>(value[next]) & 0xC0) == 0x80)
            ++next;
        // The whole candidate is measured in code page 932, and the cut stops at the first unit
        // that would pass 1023 bytes.
        if (Cp932Length(cut + value.substr(i, next - i)) > 1023)
            break;
        cut += value.substr(i, next - i);
        i = next;
    }
    return cut;
}

bool LoadHolidays()
{
    const std::string path = DateIniDir + kHolidayFile;
    // A missing file returns before the list is touched, so the previous holidays stay.
    if (!FileExists(path))
        return false;
    TStringList lines;
    try {
        lines.LoadFromFile(path);
    } catch (const Exception &e) {
        Services().MessageBox("休日ファイルを読み込めません。\n" + e.Message(), "たるぼる", MB_OK | MB_ICONWARNING);
        return false;
    }
    // The list is cleared only after the file was read, so a read error also leaves it unchanged.
    HolidayList.clear();
    // The message names the first few bad lines and counts the others, so
    // that it stays readable whatever the file holds.
    constexpr int kNamedBadLines = 10;
    std::string badLines;
    int badCount = 0;
    TDateTime previous = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string &line = lines[i];
        // Blank lines are skipped silently and are not counted as bad.
        if (line.empty())
            continue;
        TDateTime date;
        if (!TryStrToDate(line, date)) {
            // Reported line numbers are 1-based, and each named line is shortened to 60
            // characters.
            if (++badCount <= kNamedBadLines)
                badLines += "\n" + std::to_string(i + 1) + ": " + ShortenUtf8(line, 60);
            continue;
        }
        // Only a repeat of the date just before is dropped: A, A, B, A keeps A, B, A.
        if (date != previous)
            HolidayList.push_back(date);
        previous = date;
    }
    if (badCount > kNamedBadLines)
        badLines += "\nほか " + std::to_string(badCount - kNamedBadLines) + " 行";
    if (badCount > 0)
        Services().MessageBox("休日ファイル " + path + " の次の行は日付ではないため読み飛ばしました。" + badLines,
                              "たるぼる", MB_OK | MB_ICONWARNING);
    // True only when at least one date was kept.
    return !HolidayList.empty();
}

void SaveHolidays()
{
    TStringList lines;
    // Entries keep list order; zero entries are cleared slots and are not written.
    for (TDateTime date : HolidayList)
        if (date != 0)
            lines.Add(FormatDateTime("yyyy/mm/dd", date));
    lines.SaveToFile(DateIniDir + kHolidayFile);
}

// ---------------------------------------------------------------- the document model

#include "platform/widgets/Image.h"

TModelHost *ModelHost = nullptr;

std::vector<std::unique_ptr<TItem>> ItemList;
TItem *SelectedItem = nullptr;
TChart *SelectedChart = nullptr;
long double PixelsPerDay = 0;
int DaysShown = 7;
bool Modified = false;
int FileVersion = 0;
const float AppVersion = 1.18f;
std::string GroupSetName;
TColor GroupSetColor = static_cast<TColor>(-1);
std::uint8_t ChartDragState = 3;
int PrinterIndex = -1;
bool PrintAll = true, PrintToFile = false;
int PrintFromPage = 1, PrintToPage = 1, PrintCopies = 1;
std::string BaseDir, SettingsDir;
bool UseAppDir = false;
std::array<TGroup, 12> Groups;

bool DateFit = true, AutoMove = true;
TColor ChartColor2 = 0x80FFFF, SelectColor = 0x00FFFF, JissekiColor = 255, JissekiEndColor = 0xFF0000;
int JissekiHyouji = 0;
std::string ChartFontName = "ＭＳ ゴシック";
int ChartSize = 9;
std::string ChartAlignment = "中央";
TColor ChartFontColor = clWindowText, ItemColor = clWindow;
int ItemDefHeight = 50;
std::string ItemFontName = "ＭＳ ゴシック";
int ItemSize = 9;
TColor ItemFontColor = clWindowText;
bool InitialLoad = true, todayStart = false;
std::string XSL;
TColor DateColor1 = 0xFFFFFF, DateColor2 = 0xE3E3E3, HorydayColor = 0x02C6CEFF;
bool HorydayColorOnly = true, DoubleBufferedOn = false, XmlTarvoldLink = false;
std::string EncodingStrSet = "Shift_JIS";
int CustomTimeScale = 7;

int PaperSize = 9;
std::uint8_t Orientation = 1;
long double TopMargin = 10, BottomMargin = 10, LeftMargin = 10, RightMargin = 10;
bool FrameTop = true, FrameBottom = true, FrameLeft = true, FrameRight = true;
TColor FrameColor = clWindowText;
int FrameWidth = 1;
std::string PrintMidashi = "スケジュール表";
bool PrintTitle = true, PrintDate = true, PrintHanko1 = true, PrintHanko2 = true, PrintHanko3 = true,
     PrintHanko4 = true;
std::string PrintKaishamei;

void ResetPageSettings()
{
    // Uses the same values as the page-setting initializers, so a new document matches start-up.
    PaperSize = 9;
    Orientation = 1;
    TopMargin = BottomMargin = LeftMargin = RightMargin = 10;
    FrameTop = FrameBottom = FrameLeft = FrameRight = true;
    FrameColor = clWindowText;
    FrameWidth = 1;
    PrintMidashi = "スケジュール表";
    PrintTitle = PrintDate = true;
    PrintHanko1 = PrintHanko2 = PrintHanko3 = PrintHanko4 = true;
    PrintKaishamei.clear();
}

void ResetGroups()
{
    static const TColor colors[12] = {0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8000, 0x8080FF, 0xC080FF,
                                      0xC08000, 0x4080FF, 0xFF8080, 0x008080, 0x004000, 0x808000};
    // Each of the 12 groups gets an empty name and the colour at its own index.
    for (size_t i = 0; i < Groups.size(); ++i)
        Groups[i] = TGroup{"", colors[i]};
}

void ResizeImage(TImage &image, int height, int width, TPixelFormat format)
{
    // The parameters come as height then width, while NewBitmap and SetBounds take width first.
    image.NewBitmap(width, height, format);
    image.SetBounds(image.Left(), image.Top(), width, height);
}

long double DefaultChartDuration(int daysShown)
{
    // Every span from 7 to 31 days gives 1. The others are listed exactly, so 62 gives 2 and any
    // unlisted span, such as 60, gives 0.
    if (daysShown >= 7 && daysShown <= 31)
        return 1;
    switch (daysShown) {
    case 62: return 2;
    case 95: return 3;
    case 183: return 10;
    case 365: return 15;
    case 730: return 30;
    default: return 0;
    }
}

long double WorkingDays(const TChart &chart)
{
    return WorkingDays(chart.FStartDate, chart.FEndDate, chart.FDuration, HolidayList);
}

TBarPlace BarPlace(const TShape &band)
{
    // Integer division: a band 25 high gives a top 5 down and a height of 25 - 12 = 13.
    return {band.Top() + band.Height() / 5, band.Height() - band.Height() / 2};
}

TStripEnds ProgressStripEnds(const TChart &chart, long double pixelsPerDay)
{
    // Adding one day of pixels makes the right end cover the whole of the actual date's day.
    if (JissekiHyouji != 0)
        return {DateToPixel(pixelsPerDay, chart.FChakushubi),
                DateToPixel(pixelsPerDay, chart.FJissekibi) + RoundInt(pixelsPerDay)};
    const int left = DateToPixel(pixelsPerDay, chart.FStartDate);
    const long double width = DateToPixel(pixelsPerDay, chart.FEndDate) - left;
    // Example: left 100 and end 300 at a 37.5% rate give 200 x 0.375 = 75, so the right end is
    // 175.
    return {left, left + static_cast<int>(std::trunc(width * chart.FRitsu / 100))};
}

TColor ProgressStripColor(const TChart &chart)
{
    // Only a truncated rate of exactly 100 picks the end colour; 99.9 and 101 both give
    // JissekiColor.
    return std::trunc(chart.FRitsu) == 100 ? JissekiEndColor : JissekiColor;
}

namespace {

TAlignment AlignmentOfText(const std::string &text, TAlignment fallback)
{
    if (text == "左寄せ") return taLeftJustify;
    if (text == "中央") return taCenter;
    if (text == "右寄せ") return taRightJustify;
    // Unknown text keeps the label's current alignment.
    return fallback;
}

} // namespace

namespace {

// The label of a bar or of its progress strip: its hint is made from the
// bar's values only when it is asked for.
class TChartLabel : public TBevelLabel {
public:
    // Holds a reference to its chart, which owns the label through FBar or FProgressBar, so the
    // label goes with the chart.
    explicit TChartLabel(const TChart &chart) : TBevelLabel(nullptr), chart_(chart) { HintChanged(); }

protected:
    std::string MakeHint() const override { return chart_.HintText(); }

private:
    const TChart &chart_;
};

} // namespace

// The label is built in the initializer list from *this and only stores the reference.
TChart::TChart() : FBar(std::make_unique<TChartLabel>(*this))
{
    TBevelLabel &bar = *FBar;
    bar.SetRaisedWidth(1);
    bar.SetBevelColor(0);
    bar.SetAutoSize(false);
    bar.Hide();
    bar.SetWordWrap(true);
    // The settings globals are read now, so later changes to them do not reach existing bars.
    bar.SetColor(ChartColor2);
    bar.SetAlignment(AlignmentOfText(ChartAlignment, bar.Alignment()));
    bar.Font().SetName(ChartFontName);
    bar.Font().SetSize(ChartSize);
    bar.Font().SetColor(ChartFontColor);
    bar.Font().SetStyle(fsBold);
    // Without a host, the bar gets no parent and no handlers.
    if (ModelHost) {
        bar.SetShowHint(ModelHost->ShowChartInfo);
        bar.OnMouseDown = ModelHost->ChartMouseDown;
        bar.OnMouseMove = ModelHost->ChartMouseMove;
        bar.OnMouseUp = ModelHost->ChartMouseUp;
        bar.SetParent(ModelHost->ChartPanel);
    }
    // The duration follows DaysShown at construction; with an unlisted span it is 0.
    FDuration = DefaultChartDuration(DaysShown);
}

TChart::~TChart() = default;

void TChart::AssignClipFields(const TChart &from)
{
    FDuration = from.FDuration;
    FYotei = from.FYotei;
    FJisseki = from.FJisseki;
    FChakushubi = from.FChakushubi;
    FJissekibi = from.FJissekibi;
    FRitsu = from.FRitsu;
    FBikou = from.FBikou;
    FGroup = from.FGroup;
    // The label's caption, alignment, colour and font are copied along with the data fields.
    FBar->SetCaption(from.FBar->Caption());
    FBar->SetAlignment(from.FBar->Alignment());
    FBar->SetColor(from.FBar->Color());
    FBar->Font().Assign(from.FBar->Font());
}

TBevelLabel &TChart::ProgressBarNeeded()
{
    // Only the first call creates the strip; later calls return the same one.
    if (!FProgressBar) {
        FProgressBar = std::make_unique<TChartLabel>(*this);
        FProgressBar->SetRaisedWidth(1);
        FProgressBar->SetBevelColor(0);
        FProgressBar->SetHeight(5);
        // Hint display and parent are copied from the bar once, at creation.
        FProgressBar->SetShowHint(FBar->ShowHint());
        FProgressBar->SetParent(FBar->Parent());
    }
    return *FProgressBar;
}

std::string TChart::HintText() const
{
    // The end is exclusive, so an end exactly at midnight shows the day before: 13.0 shows day 12,
    // while 13.25 shows day 13.
    TDateTime last = std::trunc(FEndDate);
    if (last == FEndDate)
        last -= 1;
    std::string hint = "開始日：" + FormatDateTime("yyyy/MM/dd", FStartDate) + "\r\n"
        + "終了日：" + FormatDateTime("yyyy/MM/dd", last) + "\r\n"
        + "日数：" + FormatFloat("0.00", FDuration) + "日" + "(" + FormatFloat("0.00", WorkingDays(*this)) + ")\r\n"
        + "予定数：" + IntToStr(FYotei) + "\r\n"
        + "実績数：" + IntToStr(FJisseki) + "\r\n";
    // Work dates appear only once there is at least one actual.
    if (FJisseki > 0)
        hint += "着手日：" + FormatDateTime("yyyy/MM/dd", FChakushubi) + "\r\n"
            + "実績日：" + FormatDateTime("yyyy/MM/dd", FJissekibi) + "\r\n";
    hint += "達成率：" + IntToStr(static_cast<long long>(std::trunc(FRitsu))) + "％\r\n"
        + "ｸﾞﾙｰﾌﾟ：" + FGroup + "\r\n"
        + "備考：" + FBikou;
    return hint;
}

void TChart::HintChanged()
{
    // The strip is told only when it exists.
    FBar->HintChanged();
    if (FProgressBar)
        FProgressBar->HintChanged();
}

namespace {

// Unordered; removal moves the last entry into the freed slot.
std::vector<TItem *> placedItems;

// A row's caption: the row's line bands follow it.
class TRowCaption : public TMemo {
public:
    explicit TRowCaption(TItem &row) : TMemo(nullptr), row_(&row) {}
    // The row is being freed: its bands go before its caption.
    void LeaveRow() { row_ = nullptr; }

protected:
    void BoundsChanged() override
    {
        TMemo::BoundsChanged();
        // A cleared row_ means the row is being freed, so its bands are not touched.
        if (row_)
            row_->PlaceLineBands();
    }

private:
    TItem *row_;
};

} // namespace

const std::vector<TItem *> &PlacedItems()
{
    return placedItems;
}

void TItem::SetPlacedRedraw(unsigned redraw)
{
    // A row is listed exactly when its value is not kBarsHidden; kBarsUnplaced counts as listed.
    const bool listed = placedRedraw_ != kBarsHidden;
    placedRedraw_ = redraw;
    // When the listed state does not change, only the value is stored.
    if (listed == (redraw != kBarsHidden))
        return;
    if (!listed) {
        placedSlot_ = placedItems.size();
        placedItems.push_back(this);
        return;
    }
    // Swap removal: removing A from [A, B, C] moves C to slot 0, updates C's slot and pops the
    // list, leaving [C, B].
    placedItems[placedSlot_] = placedItems.back();
    placedItems[placedSlot_]->placedSlot_ = placedSlot_;
    placedItems.pop_back();
}

void TItem::PlaceLineBands()
{
    if (FLineCount <= 0)
        return;
    // Example: a caption 50 high with 3 lines gives bands 17 high at Top, Top + 17 and Top + 34.
    // Missing bands are skipped and each keeps its width.
    const int height = (Height() + 1) / FLineCount;
    for (int j = 0; j < FLineCount; ++j)
        if (TShape *band = FLines[static_cast<size_t>(j)].get())
            band->SetBounds(0, Top() + j * height, band->Width(), height);
}

TItem::TItem() : FMemo(std::make_unique<TRowCaption>(*this)), FSplitter(std::make_unique<TSplitter>(nullptr))
{
    TMemo &memo = *FMemo;
    memo.SetConstraints(TSizeConstraints{0, 20, 0, 600});
    if (!ItemList.empty()) {
        // A new row starts one pixel below the last row already in ItemList.
        const TMemo &last = *ItemList.back()->FMemo;
        memo.SetTop(last.Top() + last.Height() + 1);
    }
    memo.SetHeight(ItemDefHeight);
    memo.SetColor(ItemColor);
    memo.Font().SetName(ItemFontName);
    memo.Font().SetSize(ItemSize);
    memo.Font().SetColor(ItemFontColor);
    // The tag is ItemList's size at construction, the next index at the list's end; the splitter
    // gets the same tag.
    memo.SetTag(static_cast<long>(ItemList.size()));
    memo.SetImeMode(imOpen);
    TSplitter &splitter = *FSplitter;
    splitter.SetMinSize(20);
    splitter.SetCursor(crVSplit);
    splitter.SetTag(static_cast<long>(ItemList.size()));
    if (ModelHost) {
        // Without an item panel, the memo keeps its current width.
        memo.SetWidth(ModelHost->ItemPanel ? ModelHost->ItemPanel->Width() - 2 : memo.Width());
        memo.OnEnter = ModelHost->ItemEnter;
        memo.OnChange = ModelHost->ItemChange;
        memo.OnMouseDown = ModelHost->ItemMouseDown;
        memo.OnMouseMove = ModelHost->ItemMouseMove;
        memo.OnDragOver = ModelHost->ItemDragOver;
        memo.OnDragDrop = ModelHost->ItemDragDrop;
        memo.SetPopupMenu(ModelHost->ItemPopup);
        splitter.OnMoved = ModelHost->SplitterMoved;
        splitter.OnCanResize = ModelHost->SplitterCanResize;
    }
    memo.SetAlign(alTop);
    if (ModelHost && ModelHost->ItemPanel)
        memo.SetParent(ModelHost->ItemPanel);
    splitter.SetBounds(0, memo.Top() + 5, splitter.Width(), 1);
    splitter.SetAlign(alTop);
    if (ModelHost && ModelHost->ItemPanel)
        splitter.SetParent(ModelHost->ItemPanel);
    // Listed last: a constructor that fails leaves nothing behind.
    placedSlot_ = placedItems.size();
    placedItems.push_back(this);
}

TItem::~TItem()
{
    // Members are destroyed in reverse order, so FLines goes before FMemo; clearing the back
    // pointer first stops a late bounds change from reaching freed bands.
    static_cast<TRowCaption &>(*FMemo).LeaveRow();
    // Takes the row out of placedItems if it is listed, so the list never points at a freed row.
    SetPlacedRedraw(kBarsHidden);
}
