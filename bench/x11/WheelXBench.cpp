// The mouse wheel over the chart of a shown main window on a real X server,
// at 1,000 and 10,000 rows: the wheel is turned through the server's input,
// from a thread of its own at set times, while the window's event loop runs
// as it does for a person, so a click that comes while the program is busy
// waits as it would. Each figure is the time from the turn being sent to the
// window being idle again (the notch handled, the rows scrolled and
// repainted), and the processor time the window's thread spent on it.
//
// Single clicks come with the pointer resting on a bar (where hints show),
// quickly and slowly; a burst is 20 notches sent at once, or one after the
// other as fast as the server takes them. Then, on a document of ten bars a
// row with the view at its top, clicks on the one-day move button (右に１日移動),
// each timed from its sending until the chart has been painted and the window
// is idle; and the row commands on the first row, one at a time: its height
// dragged by its splitter (timed from the release), Ctrl+I (項目の挿入) and
// Ctrl+D (項目の削除, timed from the Enter that answers its question はい).
// Needs an X server (DISPLAY) with the XTEST extension; without one it says
// why and does nothing.
//
//   tarvold_wheel_xbench [rows...]
#include "bench/ShownDocument.h"
#include "bench/x11/XTestInput.h"
#include "platform/kernel/Application.h"
#include "platform/services/DesktopServices.h"
#include "toolbar/BarToolbar.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
double Now() { return Seconds(CLOCK_MONOTONIC); }
// The processor time of the thread that runs the window (the input is sent
// from another).
double Cpu() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }

// Counts the input the window has taken and the times it did what that
// input asks for: wheel notches and the scrolls of the rows, or clicks on the
// one-day move button and the paints of the chart.
struct TWatch {
    int taken = 0;
    int done = 0;
};

void WatchWheel(TfrmMain &form, TWatch &watch)
{
    auto count = [&watch](TMouseWheelUpDownEvent handler) {
        return [&watch, handler](TObject *s, TShiftState sh, TPoint p, bool &h) {
            ++watch.taken;
            handler(s, sh, p, h);
        };
    };
    form.OnMouseWheelDown = count(form.OnMouseWheelDown);
    form.OnMouseWheelUp = count(form.OnMouseWheelUp);
    const TNotifyEvent placeBars = form.scb1->OnScroll;
    form.scb1->OnScroll = [&watch, placeBars](TObject *sender) {
        ++watch.done;
        placeBars(sender);
    };
}

// Counts the chart's paints as the input's effect; the handler it had before.
TNotifyEvent CountChartPaints(TfrmMain &form, TWatch &watch)
{
    const TNotifyEvent paint = form.imgBase->OnPaint;
    form.imgBase->OnPaint = [&watch, paint](TObject *sender) {
        ++watch.done;
        paint(sender);
    };
    return paint;
}

void WatchDateSteps(TfrmMain &form, TWatch &watch)
{
    const TNotifyEvent step = form.btnDayR->OnClick;
    form.btnDayR->OnClick = [&watch, step](TObject *sender) {
        ++watch.taken;
        step(sender);
    };
    CountChartPaints(form, watch);
}

// Delivers what is waiting until a pass finds nothing more to do: the posted
// scroll and the repaints it asks for.
void Drain()
{
    for (int i = 0; i < 100; ++i) {
        const double start = Now();
        ProcessMessages();
        if (Now() - start < 0.0002)
            return;
    }
}

// Runs the event loop until the watch has counted `taken` inputs and their
// effect after the last of them, then until idle; the time then, or 0 when
// that does not come within `seconds`. Waiting costs no processor time: the
// loop sleeps until input or a timer wakes it.
double HandleUntil(const TWatch &watch, int taken, double seconds = 2)
{
    const double deadline = Now() + seconds;
    int doneSeen = watch.done;
    while (watch.taken < taken || watch.done == doneSeen) {
        if (Now() > deadline)
            return 0;
        if (watch.taken < taken)
            doneSeen = watch.done;
        WaitMessage();
    }
    Drain();
    return Now();
}

// Runs the event loop for a while, as a program does between inputs.
void Idle(double seconds)
{
    const double until = Now() + seconds;
    while (Now() < until) {
        ProcessMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

struct TFigures {
    std::vector<double> ms;
    double cpuMs = 0;
    int done = 0;
    double Median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// `clicks` single inputs, one every `period` seconds, each sent by `send`
// (given its number) and timed from its sending.
TFigures SingleClicks(const std::function<void(int)> &send, const TWatch &watch, int clicks, double period)
{
    std::vector<std::atomic<double>> sent(static_cast<size_t>(clicks));
    const double start = Now() + 0.05;
    std::thread sender([&] {
        for (int i = 0; i < clicks; ++i) {
            std::this_thread::sleep_until(std::chrono::steady_clock::now()
                                          + std::chrono::duration<double>(start + i * period - Now()));
            sent[static_cast<size_t>(i)] = Now();
            send(i);
        }
    });
    TFigures f;
    const int base = watch.taken, doneBefore = watch.done;
    const double cpu = Cpu();
    int recorded = 0;
    while (recorded < clicks) {
        const double done = HandleUntil(watch, base + recorded + 1);
        if (done == 0)
            break;
        for (; recorded < watch.taken - base; ++recorded)
            f.ms.push_back((done - sent[static_cast<size_t>(recorded)]) * 1000);
    }
    sender.join();
    f.cpuMs = (Cpu() - cpu) * 1000 / clicks;
    f.done = watch.done - doneBefore;
    return f;
}

// Single notches, down for the first half and up for the second.
std::function<void(int)> SingleNotches(TXTestInput &input, int clicks)
{
    return [&input, clicks](int i) { input.TurnWheel(i < (clicks + 1) / 2, 1, true); };
}

// `bursts` spins of `notches`, down and up in turn, 0.4 s apart.
TFigures Bursts(TXTestInput &input, const TWatch &watch, int bursts, int notches, bool together)
{
    TFigures f;
    double cpu = 0;
    for (int b = 0; b < bursts; ++b) {
        Idle(0.4);
        const int base = watch.taken, doneBefore = watch.done;
        const double cpuBefore = Cpu();
        std::atomic<double> sent{0};
        std::thread sender([&] {
            sent = Now();
            input.TurnWheel(b % 2 == 0, notches, together);
        });
        const double done = HandleUntil(watch, base + notches);
        const double cpuDone = Cpu();
        sender.join();
        if (done == 0)
            break;
        f.ms.push_back((done - sent) * 1000);
        cpu += cpuDone - cpuBefore;
        Idle(0.05); // any later scroll of the same burst is counted too
        f.done += watch.done - doneBefore;
    }
    if (!f.ms.empty())
        f.cpuMs = cpu * 1000 / static_cast<double>(f.ms.size());
    return f;
}

void Print(const char *what, int rows, const TFigures &f, const char *done = "turns scrolled")
{
    std::printf("%-34s %6d rows: median %6.1f ms, slowest %6.1f ms, cpu %5.1f ms each, %2zu %s %3d times\n",
                what, rows, f.Median(), f.Max(), f.cpuMs, f.ms.size(), done, f.done);
    std::fflush(stdout);
}

// Whether the document's window shows on the X server; says why not.
bool Shown(const TShownDocument &document)
{
    if (!document.shown)
        std::printf("skipped: the window could not be shown on the X server\n");
    return document.shown;
}

bool MeasureWheel(TXTestInput &input, int rows)
{
    TShownDocument document("wheelx", rows);
    if (!Shown(document))
        return false;
    TfrmMain &form = *document.form;
    auto &vertical = form.scb1->VertScrollBar();
    vertical.SetPosition(vertical.MaxPosition() / 2);
    Idle(0.5);
    // The pointer rests on a bar in the middle of the view.
    const TRect seen = form.pnlBase->SeenRect();
    const TControl *bar = nullptr;
    for (const auto &row : ItemList)
        if (row->Top() > (seen.Top + seen.Bottom) / 2 && !row->FCharts.empty()) {
            bar = row->FCharts.front()->FBar.get();
            break;
        }
    const TPoint point = bar ? bar->ClientToScreen({bar->Width() / 2, bar->Height() / 2})
                             : form.pnlBase->ClientToScreen({100, (seen.Top + seen.Bottom) / 2});
    input.MovePointer(point.X - 1, point.Y);
    Idle(0.05);
    input.MovePointer(point.X, point.Y);
    Idle(0.8);

    TWatch watch;
    WatchWheel(form, watch);
    // The first click of all comes first, alone: whatever is made on first use.
    Print("first click", rows, SingleClicks(SingleNotches(input, 1), watch, 1, 0));
    Print("clicks, one every 100 ms", rows, SingleClicks(SingleNotches(input, 40), watch, 40, 0.1));
    Print("clicks, one every 700 ms", rows, SingleClicks(SingleNotches(input, 10), watch, 10, 0.7));
    Print("burst of 20 sent at once", rows, Bursts(input, watch, 10, 20, true));
    Print("burst of 20, one after the other", rows, Bursts(input, watch, 10, 20, false));
    return true;
}

// Clicks on 右に１日移動 with ten bars a row and the view at the top.
bool MeasureDateSteps(TXTestInput &input, int rows)
{
    TShownDocument document("datestepx", rows, 10);
    if (!Shown(document))
        return false;
    TfrmMain &form = *document.form;
    Idle(0.5);
    TBarCustomToolbar &toolbar = *form.tlbMove;
    toolbar.View().EnsureLayout();
    const TBarItemViewer *button = toolbar.View().Find(form.btnDayR);
    if (!button) {
        std::printf("skipped: the one-day move button is not on its toolbar\n");
        return false;
    }
    const TRect r = button->BoundsRect();
    const TPoint origin = toolbar.ClientOrigin();
    const TPoint centre = toolbar.ClientToScreen({origin.X + (r.Left + r.Right) / 2, origin.Y + (r.Top + r.Bottom) / 2});
    input.MovePointer(centre.X, centre.Y);
    Idle(0.8);
    TWatch watch;
    WatchDateSteps(form, watch);
    auto click = [&input](int) { input.Click(); };
    Print("first date step", rows, SingleClicks(click, watch, 1, 0), "clicks painted");
    Print("date steps, one every 150 ms", rows, SingleClicks(click, watch, 30, 0.15), "clicks painted");
    return true;
}

// Counts the row command `item` runs, once it has run, and the chart's paints.
void WatchCommand(TMenuItem &item, TfrmMain &form, TWatch &watch)
{
    const TNotifyEvent command = item.OnClick;
    item.OnClick = [&watch, command](TObject *sender) {
        command(sender);
        ++watch.taken;
    };
    CountChartPaints(form, watch);
}

// `count` inputs, each sent once the window has been idle a while after the
// one before, by `send` (given its number) on a thread of its own; `send`
// answers the moment from which its input is timed. The processor time is
// counted from the start of the sending.
TFigures OneAtATime(const std::function<double(int)> &send, const TWatch &watch, int count)
{
    TFigures f;
    double cpu = 0;
    for (int i = 0; i < count; ++i) {
        Idle(0.3);
        const int base = watch.taken;
        const double cpuBefore = Cpu();
        std::atomic<double> sent{0};
        std::thread sender([&] { sent = send(i); });
        // Slow enough before it was fixed to need a long wait.
        const double done = HandleUntil(watch, base + 1, 30);
        const double cpuDone = Cpu();
        sender.join();
        if (done == 0)
            break;
        f.ms.push_back((done - sent) * 1000);
        cpu += cpuDone - cpuBefore;
        ++f.done;
    }
    if (!f.ms.empty())
        f.cpuMs = cpu * 1000 / static_cast<double>(f.ms.size());
    return f;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// On the first row of a document of ten bars a row, with the view at the top:
// its height dragged by its splitter ten pixels down and back, rows inserted
// above it by Ctrl+I, then the rows at the top deleted by Ctrl+D, each first
// selected by a click on its caption and its question answered by Enter.
bool MeasureRowCommands(TXTestInput &input, int rows)
{
    TShownDocument document("rowsx", rows, 10);
    if (!Shown(document))
        return false;
    TfrmMain &form = *document.form;
    Idle(0.5);
    TItem &first = *ItemList.front();
    const TPoint caption = first.FMemo->ClientToScreen({20, 10});
    const TPoint splitter = first.FSplitter->ClientToScreen({20, 0});
    input.MovePointer(caption.X, caption.Y);
    Idle(0.1);
    input.Click();
    Idle(0.5);
    if (SelectedItem != &first) {
        std::printf("skipped: a click on the first caption did not select its row\n");
        return false;
    }

    TWatch drags;
    const TNotifyEvent moved = first.FSplitter->OnMoved;
    first.FSplitter->OnMoved = [&drags, moved](TObject *sender) {
        moved(sender);
        ++drags.taken;
    };
    const TNotifyEvent paint = CountChartPaints(form, drags);
    auto drag = [&input, splitter](int i) {
        const int from = splitter.Y + (i % 2 == 0 ? 0 : 10), to = splitter.Y + (i % 2 == 0 ? 10 : 0);
        input.MovePointer(splitter.X, from);
        Pause(0.05);
        input.Button(true);
        Pause(0.05);
        input.MovePointer(splitter.X, (from + to) / 2);
        Pause(0.05);
        input.MovePointer(splitter.X, to);
        Pause(0.05);
        const double sent = Now();
        input.Button(false);
        return sent;
    };
    Print("row-height drags released", rows, OneAtATime(drag, drags, 10), "drags painted");
    form.imgBase->OnPaint = paint;
    first.FSplitter->OnMoved = moved;
    if (first.Height() != ItemDefHeight) {
        std::printf("skipped: the drags on the first row's splitter did not change its height\n");
        return false;
    }

    TWatch inserts;
    WatchCommand(*form.mitItemInsert, form, inserts);
    auto insert = [&input](int) {
        const double sent = Now();
        input.PressKey('i', true);
        return sent;
    };
    const size_t before = ItemList.size();
    Print("rows inserted at the top (Ctrl+I)", rows, OneAtATime(insert, inserts, 10), "inserts painted");
    form.imgBase->OnPaint = paint;
    if (ItemList.size() != before + 10) {
        std::printf("skipped: Ctrl+I did not insert the rows\n");
        return false;
    }

    TWatch deletes;
    WatchCommand(*form.mitItemDelete, form, deletes);
    std::atomic<bool> asked{false};
    TBenchServices &services = *document.services;
    services.ask = [&services, &asked](const std::string &text, const std::string &caption, unsigned flags) {
        asked = true;
        return services.TDesktopServices::MessageBox(text, caption, flags);
    };
    auto remove = [&input, &asked, caption](int) {
        input.MovePointer(caption.X, caption.Y);
        input.Click();
        Pause(0.3);
        asked = false;
        input.PressKey('d', true);
        for (int wait = 0; wait < 600 && !asked; ++wait)
            Pause(0.05);
        Pause(0.3);  // the question shown and given the keyboard
        const double sent = Now();
        constexpr unsigned long kReturn = 0xff0d;
        input.PressKey(kReturn);
        return sent;
    };
    Print("top rows deleted (Ctrl+D, Enter)", rows, OneAtATime(remove, deletes, 10), "deletes painted");
    form.imgBase->OnPaint = paint;
    services.ask = nullptr;
    if (ItemList.size() != before) {
        std::printf("skipped: Ctrl+D and Enter did not delete the rows\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    TXTestInput input;
    if (!input.Failure().empty()) {
        std::printf("skipped: %s\n", input.Failure().c_str());
        return 0;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    Application().Initialize(argc, argv);
    InstallDesktopServices();
    std::vector<int> rows;
    for (int i = 1; i < argc; ++i)
        rows.push_back(std::atoi(argv[i]));
    if (rows.empty())
        rows = {1000, 10000};
    for (int n : rows)
        if (n > 0 && !MeasureWheel(input, n))
            break;
    for (int n : rows)
        if (n > 0 && !MeasureDateSteps(input, n))
            break;
    for (int n : rows)
        if (n > 0 && !MeasureRowCommands(input, n))
            break;
    Application().Finalize();
    return 0;
}
