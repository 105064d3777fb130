/*
 * Builds the tree nodes of course protocols and carries out their new, edit, delete and locate
 * commands for windows that supply the header dialog, protocol class and title through virtual
 * methods. LocateProtocol moves pFIBDataSetProtokoly to the row of a tree node; code that reads
 * the protocol row afterwards depends on that position. The designation is held in the protocol
 * object, so captions and course names need no dataset read.
 */
#include "protocols/UZkouska705Course.h"

#include "core/UDM1.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "protocols/UClassBook.h"

#include <QLabel>
#include <QLocale>

// ================================================================ protocol

void TProtocol705Course::Assign(const TProtocol &ASource)
{
    TProtocol705::Assign(ASource);
    // A source of another protocol class has no designation to give, so the present one stays.
    if (const auto *own = dynamic_cast<const TProtocol705Course *>(&ASource))
        FZkouska = own->FZkouska;
}

void TProtocol705Course::Refresh(bool ARefreshDataset)
{
    TProtocol705::Refresh(ARefreshDataset);
    QVariant value;
    // When ReadField reports no value, the designation from the last successful reading is kept.
    if (ReadField(QStringLiteral("ZKOUSKA"), value))
        FZkouska = value.toString().trimmed();
}

QString TProtocol705Course::GetCaption() const
{
    const QString caption = TProtocol705::GetCaption();
    if (GetNodeType() != ntProtocol)
        return caption;
    return caption + QStringLiteral(" - \"") + FZkouska + QLatin1Char('"');
}

// ================================================================== window

void TFormZkouska705Course::LoadProtocols()
{
    TFormZkouska705::LoadProtocols();
    FillProtocolTree(CourseProtocolClass());
}

bool TFormZkouska705Course::DeleteProtocol()
{
    return DeleteProtocolRow();
}

bool TFormZkouska705Course::EditProtocol()
{
    return EditHeader(*pFIBDataSetProtokoly);
}

QStandardItem *TFormZkouska705Course::NewProtocol()
{
    const TCustomer customer = GetSelectedCustomer();
    db::DataSet &row = *pFIBDataSetProtokoly;
    // The three key values must be in the row before the dialog opens, because the header is saved
    // under this customer.
    row.SetValue(QStringLiteral("ZO"), customer.ZO);
    row.SetValue(QStringLiteral("DIVIZE"), customer.Divize);
    row.SetValue(QStringLiteral("EVCISLO"), customer.EvCislo);
    // A cancelled dialog adds no node to the tree.
    if (!EditHeader(row))
        return nullptr;
    return AddSavedProtocolNode(CourseProtocolClass());
}

bool TFormZkouska705Course::LocateProtocol(QStandardItem *ANode)
{
    TProtocol *protocol = IsProtocolNode(ANode) ? GetNodeProtocol(ANode) : nullptr;
    bool found = false;
    if (protocol && pFIBDataSetProtokoly->Active()) {
        const TCustomer c = protocol->GetCustomer();
        pFIBDataSetProtokoly->First();
        // The protocol number is matched together with the customer's three key parts, as the
        // number alone does not name one row.
        found = pFIBDataSetProtokoly->Locate(QStringLiteral("ZO;DIVIZE;EVCISLO;PROTOKOL"),
                                             {c.ZO, c.Divize, c.EvCislo, protocol->GetProtocolNumber()});
    }
    if (!found) {
        // A failed locate also tells the derived window, so that it does not go on showing data of
        // the previous protocol.
        sbProtocol->clear();
        ProtocolLocated(nullptr);
        return false;
    }
    const QDate date = pFIBDataSetProtokoly->Value(QStringLiteral("DATUMZKOUSKY")).toDate();
    sbProtocol->setText(pFIBDataSetProtokoly->Value(QStringLiteral("ZKOUSKA")).toString().trimmed() +
                        QStringLiteral(", ") + QLocale().toString(date, QLocale::ShortFormat));
    ProtocolLocated(protocol);
    return true;
}

QString TFormZkouska705Course::GetCourseName() const
{
    // The cast also gives null for a null pointer, so one test covers both no selection and a
    // protocol of another class.
    const auto *protocol = dynamic_cast<const TProtocol705Course *>(GetSelectedProtocol());
    if (!protocol)
        return QString();
    return CourseTitle() + QStringLiteral(" \"") + protocol->Zkouska() + QLatin1Char('"');
}

void TFormZkouska705Course::PrintCourseClassBook(const QString &AProtocolFormat, const QString &ATable,
                                                 const QString &AColumns, bool APreview)
{
    TProtocol *protocol = GetSelectedProtocol();
    if (!protocol)
        return;
    PrintClassBook(*this, ClassBookProtocolSQL(AProtocolFormat, *protocol),
                   ClassBookExamsSQL(ATable, AColumns, GetCourseName()), APreview);
}

IMDBProgress *TFormZkouska705Course::MainProgress()
{
    TDM1 *dm = DM1();
    return dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr;
}
