/*
 * Builds one picture per editor view by driving the inspector. For each entry of editors(), it
 * shows that view with setEditor, steps through the view's tabs, grabs the whole panel on each,
 * and lays the grabs side by side.
 */
#include "app/inspector/InspectorSheet.h"

#include <QCoreApplication>
#include <QPainter>

#include "app/inspector/InspectorController.h"
#include "app/model/VNLControl.h"

namespace vnl::inspector {

const std::vector<InspectorSheet::Editor>& InspectorSheet::editors() {
    using namespace app::ControlType;
    static const std::vector<Editor> list = {
        {Button, "button"},
        {Encoder, "encoder"},
        {FourWay, "trackball"},
        {Shuttle, "shuttle"},
        {Jog, "jog"},
        {LCDDisplay, "lcd-display"},
        {TimecodeDisplay, "timecode-display"},
        {Fader, "fader"},
        {Joystick, "joystick"},
        {MultiColorButton, "multi-colour-button"},
        {LCDButtonDisplay, "lcd-button-display"},
        {TesselKyLCDDisplay, "24-channel-display"},
    };
    return list;
}

std::vector<InspectorSheet::Sheet> InspectorSheet::render(InspectorController& inspector) {
    std::vector<Sheet> sheets;
    QWidget& panel = inspector.panel();
    for (const Editor& editor : editors()) {
        inspector.setEditor(editor.type);
        surface::TaggedTabWidget* tabs = inspector.shownEditorView()->editorTabs();
        std::vector<QImage> pages;
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            tabs->selectTabWithIdentifier(tabs->identifierAt(i));
            // Lets the panel lay out and repaint the newly selected tab before the grab; without
            // it the grab could still show the previous tab.
            QCoreApplication::processEvents();
            pages.push_back(panel.grab().toImage());
        }
        // A view with no tab widget, or with no tabs, still gets one grab of the panel.
        if (pages.empty()) {
            pages.push_back(panel.grab().toImage());
        }
        // Width is the first page's width times the page count: three 300-pixel pages give 900,
        // with page i drawn at x = 300·i. The transparent fill shows wherever a page is smaller
        // than the first.
        QImage sheet(pages.front().width() * static_cast<int>(pages.size()), pages.front().height(),
                     QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            painter.drawImage(static_cast<int>(i) * pages.front().width(), 0, pages[i]);
        }
        painter.end();
        sheets.push_back({editor.name, std::move(sheet)});
    }
    return sheets;
}

}  // namespace vnl::inspector
