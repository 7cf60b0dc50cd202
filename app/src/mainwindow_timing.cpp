// The Pulse Timing window: opened from the Device menu, it draws what
// Program would send and follows every edit, with or without a controller.
#include "mainwindow.h"

#include "pulsetimingwindow.h"

void MainWindow::showPulseTiming()
{
    if (pulseTiming == nullptr) {
        pulseTiming = new PulseTimingWindow(this);
        for (OutputEditor *outputEditor : editors())
            connect(outputEditor, &OutputEditor::timingChanged, this, &MainWindow::updatePulseTiming);
    }
    updatePulseTiming();
    pulseTiming->show();
    pulseTiming->raise();
    pulseTiming->activateWindow();
}

void MainWindow::updatePulseTiming()
{
    pulseTiming->showOutputs({OutputTiming{editor1->build(), editor1->maxFrequency()},
                              OutputTiming{editor2->build(), editor2->maxFrequency()}});
}
