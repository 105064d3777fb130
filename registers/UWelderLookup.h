#pragma once
// The welder picked by his birth number or by "ID" and his welder ID, as the
// windows that pick a welder share it (the qualification dialog, the welder
// box of the exam windows): the two editors (birth number or ID, and the
// one-digit supplement), the welder dataset they fill, the supplement
// forced to the sex of the number, the question about an invalid number, a
// welder ID missing here offered from the national body's server, and the
// editors watched so that leaving them after a change asks for one lookup.
//
// The owner decides how the welder dataset is opened (its fixed
// conditions) and what happens after: the lookup only fills the dataset.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QLineEdit;
class TDMANB;
class TFormZuvuBase;

namespace db {
class DataSet;
}

class TWelderLookup : public QObject
{
    Q_OBJECT
public:
    enum class TBy { RC, IDSvarece };
    // How the birth-number lookup ended.
    enum class TRCResult { Found, NotFound, Retype };

    TWelderLookup(TFormZuvuBase &AForm, db::DataSet &AWelders, QLineEdit &ARC, QLineEdit &ARC1);

    // Opens the welder dataset by birth data (P_DATUMNAR, P_DATUMNAR1) or
    // by ID (P_IDSVARECE): set by the owner.
    std::function<void(TBy ABy, const QVariantMap &AParams)> OpenWelders;
    // A foreigner's number: the state chosen for it (empty: none). Without
    // it the number is taken as it is.
    std::function<QString(const QString &ACode)> SelectState;
    // Leaving the editors after a change: the owner asks for one lookup.
    std::function<void()> OnLeave;

    // Imports one welder from the national body (the module is held for
    // the call): true when he was imported. Default: the module's own
    // import of one welder.
    std::function<bool(TDMANB *AModule, qint64 AWelderID)> ImportWelder;
    // A welder the national body does not have either is reported in an
    // error box (the exam windows) or, when set, a warning (the
    // qualification dialog).
    bool NotInANBAsWarning = false;

    // The birth number typed with its supplement: the supplement follows
    // the sex of the number, an invalid number is asked about (Yes: the
    // lookup ends with the editor focused, the welder dataset closed), a
    // number that cannot be coded is a control error on the editor. Opens
    // the dataset by the birth data.
    TRCResult FindByRC();
    // The welder of AWelderID, offered from the national body when he is
    // not here; found: his birth number shown in the editors. The module
    // is released on every path.
    bool FindByID(qint64 AWelderID);

    // The loaded welder's birth number and supplement into the editors,
    // marked unchanged.
    void ShowRC();
    // Whether the loaded welder's stored birth number is valid; an invalid
    // one only colours the editor. Errors reading it are no error here.
    void CheckLoadedRC(bool &AForeigner, QString &AState);
    void SetRCError(bool AError);
    bool RCError() const;
    // The editors count as unchanged / changed.
    void SetModified(bool AValue) { FModified = AValue; }
    bool Modified() const { return FModified; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TFormZuvuBase &FForm;
    db::DataSet &FWelders;
    QLineEdit &FRC;
    QLineEdit &FRC1;
    bool FModified = false;
};
