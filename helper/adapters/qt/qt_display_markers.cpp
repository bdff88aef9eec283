/*
 * Shows each display marker as its own always-on-top widget, with the marker's colour blocks as
 * child widgets laid side by side across its full height. show() clears the previous set before
 * building the new one, so windows_ holds just the latest list, and hide() takes windows off the
 * screen by destroying them.
 */
#include "adapters/qt/qt_display_markers.h"

#include <cmath>

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QWidget>

namespace vornik {

namespace {

// Rounds the edges, not the size, so that areas sharing an edge still meet: x = 10.4 and width =
// 5.2 give left 10 and right 16, a width of 6.
QRect pixelRect(const Rect& r) {
    const int left = static_cast<int>(std::lround(r.x));
    const int top = static_cast<int>(std::lround(r.y));
    const int right = static_cast<int>(std::lround(r.x + r.width));
    const int bottom = static_cast<int>(std::lround(r.y + r.height));
    return {left, top, right - left, bottom - top};
}

void fill(QWidget& widget, const MarkerColour& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
    widget.setPalette(palette);
    // A child widget does not paint its palette's Window colour unless this is set.
    widget.setAutoFillBackground(true);
}

}  // namespace

// Defined here because deleting the windows needs the complete QWidget, which the header only
// declares.
QtDisplayMarkers::QtDisplayMarkers() = default;
QtDisplayMarkers::~QtDisplayMarkers() = default;

void QtDisplayMarkers::show(const std::vector<DisplayMarker>& markers) {
    hide();
    for (const DisplayMarker& marker : markers) {
        auto window = std::make_unique<QWidget>(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                         Qt::X11BypassWindowManagerHint);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        const QRect area = pixelRect(marker.area);
        window->setGeometry(area);
        const int blockWidth = area.width() / static_cast<int>(marker.blocks.size());
        for (std::size_t i = 0; i < marker.blocks.size(); ++i) {
            auto* block = new QWidget(window.get());  // owned by its window
            const int left = static_cast<int>(i) * blockWidth;
            const bool last = i + 1 == marker.blocks.size();
            // The last block takes the remainder of the division: a width of 100 with three blocks
            // gives 33, 33 and 34.
            block->setGeometry(left, 0, last ? area.width() - left : blockWidth, area.height());
            fill(*block, marker.blocks[i]);
        }
        window->show();
        windows_.push_back(std::move(window));
    }
}

void QtDisplayMarkers::hide() {
    windows_.clear();
}

}  // namespace vornik
