#pragma once
// The settings window's firewall page: a read-only list of what the
// firewall says about the database port. The program opens no port itself,
// so "Povolit port" stays disabled and its hint names the port to open.

#include "core/UMWinFirewall.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QTreeWidget;

class TFrameWinFirewall : public QWidget
{
    Q_OBJECT
public:
    // The port a client of the server version needs.
    static constexpr int DatabasePort = 3050;

    // Without a reader the frame reads firewalld on the system bus.
    explicit TFrameWinFirewall(QWidget *AParent = nullptr, std::unique_ptr<IMFwStateReader> AReader = nullptr);

    // Clears and rebuilds the list from the firewall (read once per frame).
    void ShowWindowsFirewallInfo();

    QTreeWidget *InfoList() const { return FInfoList; }
    QPushButton *OpenPortButton() const { return FOpenPortButton; }

private:
    void AddRow(const QString &ACaption, const QString &AValue, bool AWarning);

    TMWinFirewall FFirewall;
    QTreeWidget *FInfoList = nullptr;
    QPushButton *FOpenPortButton = nullptr;
};
