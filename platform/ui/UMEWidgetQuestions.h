#pragma once
// The message boxes of the desktop program: IMEQuestions over QMessageBox.

#include "core/base/UMEQuestions.h"

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

class TMEWidgetQuestions final : public IMEQuestions
{
public:
    // AOpenHelp opens the help at a context number; the question is then
    // asked again. Without it there is no help to open, and no box offers a
    // Help button.
    explicit TMEWidgetQuestions(std::function<void(int)> AOpenHelp = {});

    // Owner of the boxes (the main window); without one the boxes are
    // application-modal windows of their own.
    void SetParentWidget(QWidget *AParent) { FParent = AParent; }

    int Ask(const TMEQuestion &AQuestion) override;

    // The box of a question, built but not shown.
    std::unique_ptr<QMessageBox> CreateBox(const TMEQuestion &AQuestion) const;

private:
    std::function<void(int)> FOpenHelp;
    QWidget *FParent = nullptr;
};
