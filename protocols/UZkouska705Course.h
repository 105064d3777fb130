#pragma once
// What the ČSN 05 0705 course windows (trained workers, basic courses)
// share: a protocol of a course designation, its header dialog for a new
// or edited protocol, the delete, the locate with the status text
// "designation, date", the course name of the prints and their class book.

#include "protocols/UZkouska705.h"

class IMDBProgress;

// A course protocol: TProtocol705 with its designation (ZKOUSKA, trimmed)
// in its caption.
class TProtocol705Course : public TProtocol705
{
public:
    using TProtocol705::TProtocol705;
    void Assign(const TProtocol &ASource) override;
    void Refresh(bool ARefreshDataset) override;
    // The number, " - " and the designation in double quotes.
    QString GetCaption() const override;

    const QString &Zkouska() const { return FZkouska; }

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocol705Course>(); }

private:
    QString FZkouska;
};

class TFormZkouska705Course : public TFormZkouska705
{
    Q_OBJECT
public:
    using TFormZkouska705::TFormZkouska705;

    // The inherited rebuild with the kind's protocol class.
    void LoadProtocols() override;
    // Deletes the row, commits keeping the context; an error rolls back.
    bool DeleteProtocol() override;
    bool EditProtocol() override;
    // The customer's key in the new row, the header dialog; on OK the row
    // as stored gets its year and protocol nodes.
    QStandardItem *NewProtocol() override;
    // The node's row located; the status shows "designation, date".
    bool LocateProtocol(QStandardItem *ANode) override;
    // The kind's title, a blank and the designation in double quotes;
    // empty without a selected protocol.
    QString GetCourseName() const override;

protected:
    virtual bool EditHeader(db::DataSet &AProtocols) = 0;
    virtual TProtocolClass CourseProtocolClass() const = 0;
    virtual QString CourseTitle() const = 0;
    // After a locate: the protocol found, or null.
    virtual void ProtocolLocated(TProtocol *) {}

    // The class book over the kind's exam table ATable (AColumns: more
    // columns of its rows, each followed by a comma) and the protocol
    // select AProtocolFormat (see ClassBookProtocolSQL).
    void PrintCourseClassBook(const QString &AProtocolFormat, const QString &ATable, const QString &AColumns,
                              bool APreview);
    static IMDBProgress *MainProgress();
};
