#pragma once
// The message boxes of the desktop program: IMEQuestions over QMessageBox.

#include "core/base/UMEQuestions.h"

#include <functional>

class QWidget;

class TMEWidgetQuestions final : public IMEQuestions
{
public:
    // AOpenHelp opens the help at a context number; the box stays open.
    explicit TMEWidgetQuestions(std::function<void(int)> AOpenHelp = {});

    // Owner of the boxes (the main window); without one the boxes are
    // application-modal windows of their own.
    void SetParentWidget(QWidget *AParent) { FParent = AParent; }

    int Ask(const TMEQuestion &AQuestion) override;

private:
    std::function<void(int)> FOpenHelp;
    QWidget *FParent = nullptr;
};
