/*
 * Builds a two-column list and a disabled button, and fills the list with the firewall's answers
 * when ShowWindowsFirewallInfo is called. The firewall is read once behind FFirewall, so a further
 * call rebuilds the same rows from the kept state. Rows that report forbidden exceptions or a
 * closed database port get an error icon.
 */
#include "core/UMWinFirewallFrame.h"

#include "core/UMImages.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString YesNo(bool AValue)
{
    return AValue ? QStringLiteral("ano") : QStringLiteral("ne");
}

} // namespace

TFrameWinFirewall::TFrameWinFirewall(QWidget *AParent, std::unique_ptr<IMFwStateReader> AReader)
    : QWidget(AParent), FFirewall(std::move(AReader))
{
    FInfoList = new QTreeWidget(this);
    FInfoList->setObjectName(QStringLiteral("ListViewFirewall"));
    FInfoList->setHeaderLabels({QStringLiteral("Popis"), QStringLiteral("Hodnota")});
    FInfoList->setRootIsDecorated(false);
    FInfoList->setSelectionMode(QAbstractItemView::SingleSelection);
    FInfoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FInfoList->setColumnWidth(0, 200);

    FOpenPortButton = new QPushButton(QStringLiteral("Povolit port"), this);
    FOpenPortButton->setObjectName(QStringLiteral("ButtonOpenFwPort3050"));
    // The program never changes firewall rules: the administrator opens the
    // port, the hint says which one.
    FOpenPortButton->setEnabled(false);
    FOpenPortButton->setToolTip(
        QStringLiteral("Povolit port pro připojení k databázi: port TCP %1 povolí ve firewallu správce počítače")
            .arg(DatabasePort));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FInfoList);
    layout->addWidget(FOpenPortButton, 0, Qt::AlignLeft);
}

void TFrameWinFirewall::AddRow(const QString &ACaption, const QString &AValue, bool AWarning)
{
    auto *item = new QTreeWidgetItem(FInfoList, {ACaption, AValue});
    if (AWarning)
        item->setIcon(0, MainImage(imgErrorIndicator));
}

void TFrameWinFirewall::ShowWindowsFirewallInfo()
{
    FInfoList->clear();
    const bool installed = FFirewall.IsFwInstalled();
    AddRow(QStringLiteral("Firewal přítomen"), YesNo(installed), false);
    // Without a firewall the getters below raise an error, so the list ends after this one row.
    if (!installed)
        return;
    AddRow(QStringLiteral("Firewal zapnut"), YesNo(FFirewall.FirewallEnabled()), false);
    // The firewall reports that exceptions are not allowed, the row says whether they are: the
    // value is turned round, and the warning shows for "ne".
    const bool exceptions = !FFirewall.ExceptionsNotAllowed();
    AddRow(QStringLiteral("Výjimky povoleny"), YesNo(exceptions), !exceptions);
    // FindItemByPort gives nullptr when no TCP range includes 3050; that shows as "nenastaveno". A
    // range such as 3000-3100 counts as well as the single port.
    const TMFwOpenPort *port = FFirewall.OpenPorts().FindItemByPort(DatabasePort, MFwProtocolTCP);
    const QString portState = !port           ? QStringLiteral("nenastaveno")
                              : port->Enabled() ? QStringLiteral("povoleno")
                                                : QStringLiteral("nepovoleno");
    AddRow(QStringLiteral("Port %1").arg(DatabasePort), portState, !port || !port->Enabled());
}
