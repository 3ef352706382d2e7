/*
 * Lists the system's printers and runs print jobs on them through Qt. A replaceable TPrinterSystem
 * reports the queues. TPrinter appends a PDF queue, keeps one selected queue and an optional
 * changed device mode per queue, and answers paper and resolution questions from them. BeginDoc
 * builds a QPrinter from the selected queue and its mode, opens a QPainter and wraps it in a
 * canvas; NewPage, EndDoc and Abort act on that job. Paper is measured in tenths of a millimetre
 * and matched to numbered paper codes through a fixed size table.
 */
#include "platform/graphics/Printers.h"

#include "platform/graphics/QtCanvas.h"
#include "platform/core/Services.h"
#include "platform/core/SysUtils.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

// Name of the appended queue that writes a PDF file instead of printing to a device.
const char *const PdfPrinterName = "PDF";

namespace {

// Width and length in mm of the device mode's paper codes 1 to 68.
constexpr TPaperCodeSize kPaperSizes[69] = {
    {0, 0}, {215.9L, 279.4L}, {215.9L, 279.4L}, {279.4L, 431.8L}, {431.8L, 279.4L},
    {215.9L, 355.6L}, {139.7L, 215.9L}, {190.5L, 254}, {297, 420}, {210, 297},
    {210, 297}, {148, 210}, {250, 354}, {182, 257}, {215.9L, 330.2L},
    {215, 275}, {254, 355.6L}, {279.4L, 431.8L}, {215.9L, 279.4L}, {98.43L, 225.4L},
    {104.8L, 241.3L}, {114.3L, 263.5L}, {120.7L, 279.4L}, {127, 292.1L}, {431.8L, 558.8L},
    {558.8L, 863.6L}, {863.6L, 1117.6L}, {110, 220}, {162, 229}, {324, 458},
    {229, 324}, {114, 162}, {114, 229}, {250, 353}, {176, 250},
    {176, 125}, {110, 230}, {98.43L, 190.5L}, {92.01L, 165.1L}, {377.8L, 279.4L},
    {215.9L, 304.8L}, {215.9L, 330.2L}, {250, 353}, {100, 148}, {228.6L, 279.4L},
    {254, 279.4L}, {381, 279.4L}, {220, 220}, {100, 100}, {100, 100},
    {241.3L, 304.8L}, {241.3L, 381}, {296.9L, 457.2L}, {236, 322}, {279.4L, 215.9L},
    {297, 210}, {304.8L, 241.3L}, {227, 356}, {305, 487}, {215.9L, 322.3L},
    {210, 330}, {210, 148}, {257, 182}, {322, 445}, {174, 235},
    {201, 276}, {420, 594}, {420, 297}, {445, 322},
};

std::unique_ptr<TPrinterSystem> &CurrentSystem()
{
    // A function-local static, so the default system exists from first use. SetPrinterSystem swaps
    // it through this reference.
    static std::unique_ptr<TPrinterSystem> system = std::make_unique<TPrinterSystem>();
    return system;
}

// Example: 210 mm gives 2100.
int TenthsOfMm(qreal mm) { return RoundInt(static_cast<long double>(mm) * 10); }

// An inch is 254 tenths of a millimetre. Example: 2100 at 600 dpi is 2100 * 600 / 254, about
// 4960.6, before RoundInt.
int MmToPixels(int tenthsOfMm, int dpi) { return RoundInt(static_cast<long double>(tenthsOfMm) * dpi / 254); }

QString Q(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

TQueuePaper QueuePaperOf(const QPageSize &size)
{
    QSizeF mm = size.size(QPageSize::Millimeter);
    return {size.name().toStdString(), TenthsOfMm(mm.width()), TenthsOfMm(mm.height())};
}

TPrinterQueue QueueOf(const QPrinterInfo &info)
{
    TPrinterQueue queue;
    queue.Name = info.printerName().toStdString();
    // An empty make and model is reported as CUPS, and a printer with no known resolution as 600
    // dpi.
    queue.Driver = info.makeAndModel().isEmpty() ? std::string("CUPS") : info.makeAndModel().toStdString();
    QPrinter printer(info, QPrinter::HighResolution);
    queue.DpiX = queue.DpiY = printer.resolution() > 0 ? printer.resolution() : 600;
    const QPageSize defaultSize = info.defaultPageSize();
    for (const QPageSize &size : info.supportedPageSizes()) {
        // The last supported size equivalent to the printer's default becomes DefaultPaper. With
        // no match, DefaultPaper keeps its initial value.
        if (size.isEquivalentTo(defaultSize))
            queue.DefaultPaper = static_cast<int>(queue.Papers.size());
        queue.Papers.push_back(QueuePaperOf(size));
    }
    // Each queue gets at least one paper: A4 when the printer lists none.
    if (queue.Papers.empty())
        queue.Papers.push_back(QueuePaperOf(QPageSize(QPageSize::A4)));
    queue.CustomSizes = info.supportsCustomPageSizes();
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    // The minimum margins become the offsets that BeginDoc and GetDeviceCaps treat as the
    // printable area's corner.
    queue.OffsetLeft = TenthsOfMm(layout.minimumMargins().left());
    queue.OffsetTop = TenthsOfMm(layout.minimumMargins().top());
    // Collation is always offered; duplex is offered only when long-side duplex is supported.
    queue.Collate = true;
    queue.Duplex = info.supportedDuplexModes().contains(QPrinter::DuplexLongSide);
    return queue;
}

QPrinter::DuplexMode DuplexModeOf(short duplex)
{
    switch (duplex) {
    case DMDUP_VERTICAL: return QPrinter::DuplexLongSide;
    case DMDUP_HORIZONTAL: return QPrinter::DuplexShortSide;
    // Any other value turns duplex off.
    default: return QPrinter::DuplexNone;
    }
}

} // namespace

bool PaperCodeSize(int code, TPaperCodeSize &size)
{
    // Accepts only codes 1 to 68; otherwise size is left untouched.
    if (code < 1 || code > 68)
        return false;
    size = kPaperSizes[code];
    return true;
}

std::vector<int> PaperCodesOfSize(long double widthMm, long double lengthMm)
{
    // Half a millimetre keeps ISO B4 (250 x 353) apart from code 12 (250 x 354).
    constexpr long double kTolerance = 0.51L;
    // Codes come back in ascending order. Example: a sheet measured as 210.3 by 296.8 mm matches
    // every code listed as 210 by 297.
    std::vector<int> codes;
    for (int code = 1; code <= 68; ++code)
        if (std::fabs(kPaperSizes[code].Width - widthMm) <= kTolerance
            && std::fabs(kPaperSizes[code].Length - lengthMm) <= kTolerance)
            codes.push_back(code);
    return codes;
}

int PaperCodeOfSize(long double widthMm, long double lengthMm)
{
    const std::vector<int> codes = PaperCodesOfSize(widthMm, lengthMm);
    // The lowest matching code, or 0 when no code has that size.
    return codes.empty() ? 0 : codes.front();
}

std::vector<TPrinterQueue> TPrinterSystem::Queues()
{
    std::vector<TPrinterQueue> queues;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        queues.push_back(QueueOf(info));
    return queues;
}

int TPrinterSystem::DefaultQueue(const std::vector<TPrinterQueue> &queues)
{
    // Returns -1 when the system's default printer is not among the queues.
    const std::string name = QPrinterInfo::defaultPrinterName().toStdString();
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

TPrinterSystem &PrinterSystem() { return *CurrentSystem(); }

std::unique_ptr<TPrinterSystem> SetPrinterSystem(std::unique_ptr<TPrinterSystem> system)
{
    // Passing null installs a fresh default system. The previous system is returned so a caller
    // can put it back.
    std::unique_ptr<TPrinterSystem> previous = std::move(CurrentSystem());
    CurrentSystem() = system ? std::move(system) : std::make_unique<TPrinterSystem>();
    return previous;
}

// ---------------------------------------------------------------- TPrinter

struct TPrinter::TJob {
    // Members are destroyed in reverse order, so the canvas goes before the painter, and the
    // painter before the printer it paints on.
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    std::unique_ptr<TQtCanvas> canvas;
    std::string outputFile;  // a PDF job's file, removed when the job is aborted
    // Starts at 1, and NewPage increments it.
    int pageNumber = 1;
};

TPrinter::TPrinter() { Refresh(); }

TPrinter::~TPrinter()
{
    // A job still open when the printer is destroyed is aborted, which also deletes an unfinished
    // PDF file.
    if (job_)
        Abort();
}

void TPrinter::Refresh()
{
    if (job_)
        throw EPrinter("Printing in progress");
    // Reloads the queues from the current printer system and appends the PDF queue last, so the
    // system's default index stays valid. The selection returns to the default (queue 0 when the
    // system has none), and every changed device mode is discarded, leaving one empty slot per
    // queue.
    queues_ = PrinterSystem().Queues();
    int systemDefault = PrinterSystem().DefaultQueue(queues_);
    queues_.push_back(PdfQueue());
    defaultIndex_ = systemDefault >= 0 && systemDefault < PrinterCount() ? systemDefault : 0;
    index_ = defaultIndex_;
    modes_.clear();
    modes_.resize(queues_.size());
}

TPrinterQueue TPrinter::PdfQueue() const
{
    TPrinterQueue queue;
    queue.Name = PdfPrinterName;
    queue.Driver = "PDF";
    for (int code = 1; code <= 68; ++code) {
        const TPaperCodeSize &size = kPaperSizes[code];
        // Only the lowest code of each distinct size is listed, so the PDF queue offers each sheet
        // once. Sizes are in tenths of a millimetre and carry no name.
        if (PaperCodeOfSize(size.Width, size.Length) != code)
            continue;  // the same sheet, which answers to this code too
        // Code 9's sheet, 210 by 297 mm, is the default paper.
        if (code == 9)
            queue.DefaultPaper = static_cast<int>(queue.Papers.size());
        queue.Papers.push_back({"", RoundInt(size.Width * 10), RoundInt(size.Length * 10)});
    }
    queue.CustomSizes = true;
    queue.Copies = false;  // a PDF file holds one copy
    return queue;
}

std::vector<std::string> TPrinter::Printers() const
{
    std::vector<std::string> names;
    for (const TPrinterQueue &queue : queues_)
        names.push_back(queue.Name);
    return names;
}

void TPrinter::SetPrinterIndex(int index)
{
    // -1 selects the default queue. The index is validated before the job check, so a bad index
    // throws the same error in or out of a job.
    if (index == -1)
        index = defaultIndex_;
    if (index < 0 || index >= PrinterCount())
        throw EPrinter("Printer selected is not valid");
    if (job_)
        throw EPrinter("Printing in progress");
    index_ = index;
}

const TPrinterQueue &TPrinter::Queue() const { return queues_.at(static_cast<size_t>(index_)); }

std::string TPrinter::PrinterName() const { return Queue().Name; }

std::string TPrinter::DriverName() const { return Queue().Driver; }

TDeviceMode TPrinter::DeviceMode() const
{
    // A mode stored by SetDeviceMode takes precedence. Otherwise a mode is built from the queue's
    // default paper: its code may be 0 when no code has that size, width and length are in tenths
    // of a millimetre, and the quality is the horizontal resolution.
    if (const std::unique_ptr<TDeviceMode> &changed = modes_.at(static_cast<size_t>(index_)))
        return *changed;
    const TPrinterQueue &queue = Queue();
    TDeviceMode mode;
    mode.dmFields = HonouredFields();
    const TQueuePaper &paper = queue.Papers.at(static_cast<size_t>(queue.DefaultPaper));
    mode.dmPaperSize = static_cast<short>(PaperCodeOfSize(paper.Width / 10.0L, paper.Length / 10.0L));
    mode.dmPaperWidth = static_cast<short>(paper.Width);
    mode.dmPaperLength = static_cast<short>(paper.Length);
    mode.dmPrintQuality = static_cast<short>(queue.DpiX);
    mode.dmColor = queue.Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    return mode;
}

std::uint32_t TPrinter::HonouredFields() const
{
    const TPrinterQueue &queue = Queue();
    std::uint32_t fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PRINTQUALITY | DM_COLOR;
    // Bins cannot be chosen by number on these printers, so DM_DEFAULTSOURCE stays out.
    if (queue.Copies)
        fields |= DM_COPIES;
    if (queue.Collate)
        fields |= DM_COLLATE;
    if (queue.Duplex)
        fields |= DM_DUPLEX;
    return fields;
}

void TPrinter::SetDeviceMode(const TDeviceMode &mode)
{
    auto changed = std::make_unique<TDeviceMode>(mode);
    // Fields the selected queue cannot honour are cleared before the mode is stored in that
    // queue's slot.
    changed->dmFields &= HonouredFields();
    modes_.at(static_cast<size_t>(index_)) = std::move(changed);
}

void TPrinter::ResetDeviceMode() { modes_.at(static_cast<size_t>(index_)).reset(); }

// A sheet answers to every code of its size (A4 also to A4 Small, Tabloid
// also to 11x17): the codes are names, the printer prints on the sheet.
std::vector<int> TPrinter::PaperCodes() const
{
    // Codes follow the order of the queue's papers, each code once. DMPAPER_USER comes last when
    // custom sizes are allowed.
    std::vector<int> codes;
    for (const TQueuePaper &paper : Queue().Papers)
        for (int code : PaperCodesOfSize(paper.Width / 10.0L, paper.Length / 10.0L))
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
    if (Queue().CustomSizes)
        codes.push_back(DMPAPER_USER);
    return codes;
}

// The paper of a device mode in 0.1 mm, portrait. A paper width and length
// given in the mode win over its paper code, as with the drivers.
void TPrinter::PaperSizeOf(const TDeviceMode &mode, int &width, int &length) const
{
    // Falls back to the paper code, then to the queue's default paper. Example: a mode with only
    // DM_PAPERSIZE set and code 9 gives 2100 by 2970.
    TPaperCodeSize named;
    if ((mode.dmFields & DM_PAPERWIDTH) && (mode.dmFields & DM_PAPERLENGTH) && mode.dmPaperWidth > 0
        && mode.dmPaperLength > 0) {
        width = mode.dmPaperWidth;
        length = mode.dmPaperLength;
    } else if ((mode.dmFields & DM_PAPERSIZE) && PaperCodeSize(mode.dmPaperSize, named)) {
        width = RoundInt(named.Width * 10);
        length = RoundInt(named.Length * 10);
    } else {
        const TQueuePaper &paper = Queue().Papers.at(static_cast<size_t>(Queue().DefaultPaper));
        width = paper.Width;
        length = paper.Length;
    }
}

int TPrinter::GetDeviceCaps(int index) const
{
    const TPrinterQueue &queue = Queue();
    int width = 0, length = 0;
    // Physical sizes come from the portrait paper of the current device mode, converted at each
    // axis's own resolution. Unknown indexes return 0.
    PaperSizeOf(DeviceMode(), width, length);
    switch (index) {
    case LOGPIXELSX: return queue.DpiX;
    case LOGPIXELSY: return queue.DpiY;
    case PHYSICALWIDTH: return MmToPixels(width, queue.DpiX);
    case PHYSICALHEIGHT: return MmToPixels(length, queue.DpiY);
    case PHYSICALOFFSETX: return MmToPixels(queue.OffsetLeft, queue.DpiX);
    case PHYSICALOFFSETY: return MmToPixels(queue.OffsetTop, queue.DpiY);
    default: return 0;
    }
}

// ---------------------------------------------------------------- jobs

std::string TPrinter::OutputFileFor(const TPrinterQueue &queue)
{
    // The queue's own output file takes precedence. Any other non-PDF queue returns empty, which
    // means print to the device. The PDF queue uses fileName_ when set; otherwise it asks through
    // a save dialog suggesting the title with a .pdf extension. Cancelling or giving an empty
    // answer throws EAbort.
    if (!queue.OutputFile.empty())
        return queue.OutputFile;
    if (queue.Name != PdfPrinterName)
        return "";
    if (!fileName_.empty())
        return fileName_;
    TFileDialogRequest request;
    request.save = true;
    request.filter = "PDF (*.pdf)|*.pdf";
    request.defaultExt = "pdf";
    request.fileName = title_.empty() ? "" : ChangeFileExt(ExtractFileName(title_), ".pdf");
    request.initialDir = outputFolder_;
    request.overwritePrompt = true;
    std::optional<TFileDialogAnswer> answer = Services().FileDialog(request);
    if (!answer || answer->fileName.empty())
        throw EAbort("Printing aborted");
    return answer->fileName;
}

void TPrinter::BeginDoc()
{
    // The job is built in a local and stored in job_ only after the painter has started. Any throw
    // on the way, a cancelled file dialog included, therefore leaves no open job.
    if (job_)
        throw EPrinter("Printing in progress");
    const TPrinterQueue &queue = Queue();
    auto job = std::make_unique<TJob>();
    QPrinter &printer = job->printer;
    job->outputFile = OutputFileFor(queue);
    if (job->outputFile.empty()) {
        printer.setPrinterName(Q(queue.Name));
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(job->outputFile));
    }
    const TDeviceMode mode = DeviceMode();
    int width = 0, length = 0;
    PaperSizeOf(mode, width, length);
    printer.setResolution(queue.DpiX);
    // Full page with zero margins puts the painter's origin at the sheet's corner; the translate
    // below then moves it to the printable corner.
    printer.setFullPage(true);
    // FuzzyMatch lets Qt snap a size close to a standard one onto that standard size.
    printer.setPageSize(QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(),
                                  QPageSize::FuzzyMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const bool landscape = (mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE;
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (mode.dmFields & DM_COPIES)
        printer.setCopyCount(std::max<int>(1, mode.dmCopies));
    if (mode.dmFields & DM_COLLATE)
        printer.setCollateCopies(mode.dmCollate == DMCOLLATE_TRUE);
    if (mode.dmFields & DM_DUPLEX)
        printer.setDuplex(DuplexModeOf(mode.dmDuplex));
    if (mode.dmFields & DM_COLOR)
        printer.setColorMode(mode.dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    printer.setDocName(Q(title_));
    printer.setCreator(QStringLiteral("Tarvold"));
    if (!job->painter.begin(&printer))
        throw EPrinter("Printer " + queue.Name + " could not start the job");
    // Like a printer's device context, (0, 0) is the corner of the printable area.
    int offsetX = MmToPixels(queue.OffsetLeft, queue.DpiX);
    int offsetY = MmToPixels(queue.OffsetTop, queue.DpiY);
    // The offsets are measured on the portrait sheet, so they swap axes in landscape.
    if (landscape)
        std::swap(offsetX, offsetY);
    job->painter.translate(offsetX, offsetY);
    job->canvas = std::make_unique<TQtCanvas>(job->painter);
    aborted_ = false;
    job_ = std::move(job);
}

void TPrinter::NewPage()
{
    if (!job_)
        throw EPrinter("Printer is not currently printing");
    job_->printer.newPage();
    ++job_->pageNumber;
}

void TPrinter::EndDoc()
{
    if (!job_)
        throw EPrinter("Printer is not currently printing");
    // The canvas draws through the painter, so it is released first; ending the painter then
    // finishes the document.
    job_->canvas.reset();
    job_->painter.end();
    job_.reset();
}

void TPrinter::Abort()
{
    if (!job_)
        return;
    // job_ is cleared before anything else, so the printer counts as idle while the job is being
    // torn down.
    std::unique_ptr<TJob> job = std::move(job_);
    job->canvas.reset();
    job->printer.abort();
    job->painter.end();
    // Only file output is deleted, and aborted_ then records that the job was aborted.
    if (!job->outputFile.empty())
        DeleteFile(job->outputFile);
    aborted_ = true;
}

TCanvas &TPrinter::Canvas()
{
    // Valid only between BeginDoc and EndDoc or Abort, because the canvas is destroyed with the
    // job.
    if (!job_)
        throw EPrinter("Printer is not currently printing");
    return *job_->canvas;
}

// 0 when no job is open.
int TPrinter::PageNumber() const { return job_ ? job_->pageNumber : 0; }

TPrinter &Printer()
{
    // One shared printer, built on the first call, which is when its Refresh runs.
    static TPrinter printer;
    return printer;
}
