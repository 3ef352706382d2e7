// Large documents in a shown window (offscreen): opening up to the first paint,
// the peak memory, one date step, one full redraw, one drag step, the start
// of a toolbar drag, and a row inserted, deleted, moved or made higher, for
// 1,000 and 10,000 rows of ten bars and two events each. Each step includes
// the repaint it causes. Every figure should grow no faster than the row count.
#include "bench/MemoryUse.h"
#include "bench/ShownDocument.h"
#include "platform/kernel/Application.h"
#include "platform/core/DateTime.h"
#include "platform/core/Encoding.h"
#include "platform/services/InputSimulation.h"
#include "platform/core/Messages.h"
#include "platform/core/Services.h"
#include "platform/core/SysUtils.h"
#include "schedule/ItemHeight.h"
#include "schedule/ItemMove.h"
#include "schedule/Main.h"
#include "schedule/MainDocument.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kBars = 10, kEvents = 2;

using TQuietServices = TBenchServices;

using bench_memory::PeakMiB;
using bench_memory::PeakSinceResetMiB;
using bench_memory::ResetPeak;
using bench_memory::ResidentMiB;

// A folder of its own, the services, and a shown main window of 1200 x 800.
class TBenchWindow {
public:
    TBenchWindow()
    {
        ForceDirectories(dir_ + "appdata");
        SetCurrentDir(dir_);
        auto own = std::make_unique<TQuietServices>(dir_ + "appdata");
        services = own.get();
        scope_ = std::make_unique<TScopedServices>(std::move(own));
        form = std::make_unique<TfrmMain>(nullptr, "", false);
        form->SetBounds(0, 0, 1200, 800);
        shown = SimulateActivation(*form);
        ProcessMessages();
    }
    ~TBenchWindow()
    {
        form->Hide();
        form.reset();
        scope_.reset();
        SetCurrentDir(GetTempPath());
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TBenchWindow(const TBenchWindow &) = delete;
    TBenchWindow &operator=(const TBenchWindow &) = delete;

    // A document of `rows` rows written by the program's own writer for one
    // row, that row repeated with its own caption; the path of the file.
    std::string WriteDocument(int rows)
    {
        const std::string path = dir_ + "large" + std::to_string(rows) + ".xml";
        if (FileExists(path))
            return path;
        form->FreeDocument();
        form->NewDocument();
        form->AddItem();
        TItem &row = *ItemList.back();
        row.FMemo->SetText("@ROW@");
        for (int b = 0; b < kBars; ++b) {
            auto chart = std::make_unique<TChart>();
            chart->FStartDate = StartDate + b * 3;
            chart->FDuration = 2;
            chart->FEndDate = chart->FStartDate + 2;
            chart->FBar->SetCaption("作業" + std::to_string(b));
            chart->FYotei = b;
            chart->FBikou = "備考";
            row.FCharts.push_back(std::move(chart));
        }
        for (int e = 0; e < kEvents; ++e)
            row.FEvents.push_back(TEvent{StartDate + e * 5, "▲", "検査", "ＭＳ ゴシック", 9, 0, 0, 0, 0});
        const std::string one = dir_ + "one.xml";
        WriteXmlFile(*form, one);
        form->FreeDocument();
        form->NewDocument();
        const std::string bytes = ReadFileBytes(one);
        const size_t begin = bytes.find("<item>"), end = bytes.rfind("</item>") + 9;
        const std::string head = bytes.substr(0, begin), item = bytes.substr(begin, end - begin);
        const size_t mark = item.find("@ROW@");
        std::string text = head;
        text.reserve(head.size() + item.size() * static_cast<size_t>(rows) + 64);
        for (int r = 0; r < rows; ++r)
            text += item.substr(0, mark) + Utf8ToCp932("工程 " + std::to_string(r)) + item.substr(mark + 5);
        text += bytes.substr(end);
        WriteFileAtomically(path, text);
        // A copy to try by hand: TARVOLD_BENCH_DOCUMENTS names a folder for it.
        if (const char *keep = std::getenv("TARVOLD_BENCH_DOCUMENTS"))
            WriteFileAtomically(IncludeTrailingPathDelimiter(keep) + ExtractFileName(path), text);
        return path;
    }

    // Opens the document as the recent-file command does, up to the first paint.
    void Open(const std::string &path)
    {
        form->fnk1Select(path);
        ProcessMessages();
    }

    std::unique_ptr<TfrmMain> form;
    TQuietServices *services = nullptr;
    bool shown = false;

private:
    std::string dir_ = GetTempPath() + "tarvold-largebench-" + std::to_string(getpid()) + "/";
    std::unique_ptr<TScopedServices> scope_;
};

void Label(benchmark::State &state)
{
    state.SetLabel(std::to_string(state.range(0)) + " rows");
    state.counters["peak_MiB"] = static_cast<double>(PeakMiB());
}

void BM_OpenAndShow(benchmark::State &state)
{
    TBenchWindow w;
    if (!w.shown)
        state.SkipWithError("the window could not be shown");
    const std::string path = w.WriteDocument(static_cast<int>(state.range(0)));
    double first = -1;
    long firstPeak = -1, before = -1;
    for (auto _ : state) {
        state.PauseTiming();
        w.form->FreeDocument();
        w.form->NewDocument();
        ProcessMessages();
        if (first < 0) {
            ResetPeak();
            before = ResidentMiB();
        }
        state.ResumeTiming();
        auto begin = std::chrono::steady_clock::now();
        w.Open(path);
        if (first < 0) {
            first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            firstPeak = PeakSinceResetMiB();
        }
    }
    // The first opening of the process finds no memory to reuse, as a person's does.
    state.counters["first_ms"] = first;
    // The peak during the first opening (writing the document is not counted);
    // later openings find the freed rows of the one before still held by the allocator.
    state.counters["first_peak_MiB"] = static_cast<double>(firstPeak);
    // The process before that opening: the program with an empty document.
    state.counters["empty_MiB"] = static_cast<double>(before);
    // The peak over all the openings: each frees the document before it first.
    state.counters["openings_peak_MiB"] = static_cast<double>(PeakSinceResetMiB());
    if (ItemList.size() != static_cast<size_t>(state.range(0)))
        state.SkipWithError("the document did not open whole");
    state.counters["bytes"] = static_cast<double>(ReadFileBytes(path).size());
    state.counters["rss_MiB"] = static_cast<double>(ResidentMiB());
    Label(state);
}
BENCHMARK(BM_OpenAndShow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One one-day move command, alternately right and left.
void BM_DateStep(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    bool right = true;
    for (auto _ : state) {
        (right ? w.form->btnDayR : w.form->btnDayL)->Click();
        ProcessMessages();
        right = !right;
    }
    Label(state);
}
BENCHMARK(BM_DateStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Counts the chart's paints while it lives: a step or a row command that
// painted nothing must not pass for a quick one.
class TPaintCount {
public:
    explicit TPaintCount(TfrmMain &form) : form_(form), paint_(form.imgBase->OnPaint)
    {
        form_.imgBase->OnPaint = [this](TObject *sender) {
            if (on)
                ++paints;
            paint_(sender);
        };
    }
    ~TPaintCount() { form_.imgBase->OnPaint = paint_; }
    TPaintCount(const TPaintCount &) = delete;
    TPaintCount &operator=(const TPaintCount &) = delete;

    void Report(benchmark::State &state) const
    {
        // 1 when every step painted the chart, and only once.
        state.counters["paints_per_step"] = static_cast<double>(paints) / static_cast<double>(state.iterations());
    }
    long paints = 0;
    bool on = true;  // off while the benchmark's timing is paused

private:
    TfrmMain &form_;
    TNotifyEvent paint_;
};

// One one-day move command and the events it causes, the chart's paint among
// them; a function of its own so that a profiler can be told to look at it
// alone (valgrind --toggle-collect='*DateStepAndPaint*').
[[gnu::noinline]] void DateStepAndPaint(TfrmMain &form, bool right)
{
    (right ? form.btnDayR : form.btnDayL)->Click();
    ProcessMessages();
}

// One one-day move command, alternately right and left, up to the end of the
// chart's paint it causes: the step a person waits for. The view stands at
// the top of the document as it opens (the second argument 0) or in its
// middle (1), with rows far above and below.
void BM_DateStepPainted(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    TControlScrollBar &rows = w.form->scb1->VertScrollBar();
    if (state.range(1) == 1)
        rows.SetPosition(rows.MaxPosition() / 2);
    ProcessMessages();
    TPaintCount count(*w.form);
    bool right = true;
    for (auto _ : state) {
        DateStepAndPaint(*w.form, right);
        right = !right;
    }
    count.Report(state);
    Label(state);
    state.SetLabel(std::to_string(state.range(0)) + " rows, view at the " + (state.range(1) == 1 ? "middle" : "top"));
}
BENCHMARK(BM_DateStepPainted)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        w.form->RedrawChart();
        ProcessMessages();
    }
    Label(state);
}
BENCHMARK(BM_FullRedraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One mouse move while the first bar of the last row is dragged, the view
// scrolled to the end of the document.
void BM_DragStep(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    TControlScrollBar &rows = w.form->scb1->VertScrollBar();
    rows.SetPosition(rows.MaxPosition());
    ProcessMessages();
    TControl &bar = *ItemList.back()->FCharts[0]->FBar;
    SimulateMousePress(bar, TPoint{20, 3});
    int x = 20;
    for (auto _ : state) {
        x = x == 20 ? 90 : 20;
        SimulateMouseMove(bar, TPoint{x, 3});
        ProcessMessages();
    }
    SimulateMouseRelease(bar, TPoint{20, 3});
    Label(state);
}
BENCHMARK(BM_DragStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A press on the Edit toolbar's drag handle until its drag loop runs (an Esc
// waiting in the queue ends the loop at once), then the release.
void BM_ToolbarDragStart(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    TControl &toolbar = *w.form->tlbEdit;
    const TPoint handle{4, toolbar.Height() / 2};
    for (auto _ : state) {
        PostMessage(&toolbar, WM_KEYDOWN, VK_ESCAPE);
        SimulateMousePress(toolbar, handle);
        SimulateMouseRelease(toolbar, handle);
        ProcessMessages();
    }
    Label(state);
}
BENCHMARK(BM_ToolbarDragStart)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- rows

TItem &Row(size_t r) { return *ItemList[r]; }

// Selects row `r` as a click on its caption does, with the view at the top
// of the document for the first row, else scrolled to show the row near its
// top.
void SelectRow(TBenchWindow &w, size_t r)
{
    TControlScrollBar &rows = w.form->scb1->VertScrollBar();
    rows.SetPosition(r == 0 ? 0 : Row(r).Top() - 100);
    Row(r).FMemo->SetFocus();
    ProcessMessages();
}

// 項目の挿入 (Ctrl+I) with the first row selected (the second argument 0) or
// one in the middle of the document (1), each time before the row it
// inserted the time before, as a person pressing it again does.
void BM_RowInsert(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    SelectRow(w, state.range(1) == 1 ? ItemList.size() / 2 : 0);
    TPaintCount count(*w.form);
    for (auto _ : state) {
        w.form->mitItemInsert->Click();
        ProcessMessages();
    }
    count.Report(state);
    Label(state);
    state.SetLabel(std::to_string(state.range(0)) + " rows, " + (state.range(1) == 1 ? "in the middle" : "at the top"));
}
BENCHMARK(BM_RowInsert)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// 項目の削除 (Ctrl+D) of the first row, its question answered はい; the row
// is selected before each, untimed.
void BM_RowDelete(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    w.services->ask = [](const std::string &, const std::string &, unsigned) { return IDYES; };
    TPaintCount count(*w.form);
    for (auto _ : state) {
        state.PauseTiming();
        count.on = false;
        SelectRow(w, 0);
        count.on = true;
        state.ResumeTiming();
        w.form->mitItemDelete->Click();
        ProcessMessages();
    }
    count.Report(state);
    Label(state);
}
BENCHMARK(BM_RowDelete)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 項目を移動 through its dialog: the first row to the last place, then back,
// with the view at the top.
void BM_RowMove(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    SelectRow(w, 0);
    TPaintCount count(*w.form);
    bool down = true;
    for (auto _ : state) {
        const int target = down ? static_cast<int>(ItemList.size()) : 1;
        ShowItemMoveDialog(*w.form, [target](TCustomForm &form) {
            auto &dialog = static_cast<TdlgItemMove &>(form);
            dialog.cmbRow->ChosenInWindow(target - 1, std::to_string(target));
            dialog.btnOk->Click();
            return dialog.ModalResult();
        });
        ProcessMessages();
        down = !down;
    }
    if (w.form->IndexOfItem(SelectedItem) != (down ? 0 : static_cast<int>(ItemList.size()) - 1))
        state.SkipWithError("the row did not move");
    count.Report(state);
    Label(state);
}
BENCHMARK(BM_RowMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first row ten pixels higher, then lower again: by its splitter (the
// second argument 0), timed from the release of the drag (the press and the
// move are not timed), or by 項目高さ設定 for that row alone (1).
void BM_RowHeight(benchmark::State &state)
{
    TBenchWindow w;
    w.Open(w.WriteDocument(static_cast<int>(state.range(0))));
    SelectRow(w, 0);
    TPaintCount count(*w.form);
    TItem &row = Row(0);
    const int low = row.Height(), high = low + 10;
    bool higher = true;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            state.PauseTiming();
            count.on = false;
            TControl &splitter = *row.FSplitter;
            SimulateMousePress(splitter, TPoint{20, 0});
            SimulateMouseMove(splitter, TPoint{20, higher ? 5 : -5});
            SimulateMouseMove(splitter, TPoint{20, higher ? 10 : -10});
            count.on = true;
            state.ResumeTiming();
            SimulateMouseRelease(splitter, TPoint{20, higher ? 10 : -10});
        } else {
            const int height = higher ? high : low;
            ShowItemHeightDialog(*w.form, [height](TCustomForm &form) {
                auto &dialog = static_cast<TdlgItemHeight &>(form);
                dialog.speHeight->SetValue(height);
                dialog.btnOk->Click();
                return dialog.ModalResult();
            });
        }
        ProcessMessages();
        higher = !higher;
    }
    if (row.Height() != (higher ? low : high))
        state.SkipWithError("the row did not change its height");
    count.Report(state);
    Label(state);
    state.SetLabel(std::to_string(state.range(0)) + " rows, " + (state.range(1) == 1 ? "by the dialog" : "by the splitter"));
}
BENCHMARK(BM_RowHeight)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
