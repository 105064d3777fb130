#pragma once
// The dialog of an authorised welding technologist (TECHNOLOGOVE) in the
// settings window: the customer key, name, address and contacts, the last
// issued card numbers, and "Import svářečů", which fetches the
// technologist's welders from the national body's server. The dialog posts;
// the caller commits.

#include "core/base/METypes.h"
#include "registers/UOdberBase.h"

#include <functional>

class QAction;
class TDMANB;

// The import of a technologist's welders through the national body's
// module (the PIN is asked for, an empty one is passed): answers the
// number of welders received. Until the module provides it, the hook
// raises the "not available yet" notice.
using TTechnologistWeldersImport = std::function<int(TDMANB &ADMANB, const TCustomer &ACustomer)>;
extern TTechnologistWeldersImport TechnologistWeldersImport;

class TFormEditTechnolog : public TFormEditOdberBase
{
    Q_OBJECT
public:
    explicit TFormEditTechnolog(QWidget *AParent = nullptr);

    // "Nový pověřený svářečský technik" or "Editace pověřeného svářečského
    // technika".
    void UpdateCaption();
    // Enabled while organisation, division and registration number are
    // filled.
    void UpdateImportAction();
    // Takes a use of the national body's module (connecting), imports, shows
    // "Ze serveru ANB bylo získáno %d svářečů" and gives the use back on
    // every path.
    void ActionImportWeldersExecute();

    QLineEdit *edJmeno = nullptr;
    QLineEdit *edPrijmeni = nullptr;
    QAction *ActionImportWelders = nullptr;

protected:
    TOdberValues Values() const override;
    void KeyChanged() override;
};

bool EditTechnolog(db::DataSet &ADataSet);
