#pragma once
// What the screen holds of a window: the pixels painted into it, not a fresh
// picture, so that a part the program failed to have repainted still shows
// what was there before.
#include "platform/graphics/Graphics.h"
#include "platform/kernel/QtControls.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace testing_support {

class TScreenShot {
public:
    // The top-level window of the control, as it is shown now.
    explicit TScreenShot(TWinControl &control)
        : image_(QGuiApplication::primaryScreen()
                     ->grabWindow(control.Link()->Client()->window()->winId())
                     .toImage())
    {
    }

    // The pixel at `p` of the control's client area (a scrolling control's
    // scrolled area).
    TColor At(TWinControl &control, TPoint p) const
    {
        QWidget *client = control.Link()->Client();
        const QPoint at = client->mapTo(client->window(), QPoint(p.X, p.Y)) * image_.devicePixelRatio();
        const QRgb rgb = image_.pixel(at);
        return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }

private:
    QImage image_;
};

} // namespace testing_support
