/*
 * Chooses the dialog for an exam kind and runs it over the caller's dataset; the answer of the
 * chosen runner is passed back as it is.
 */
#include "protocols/UEditZkouskaEN.h"

#include "core/base/Exception.h"
#include "protocols/UEditZkouskaEN13067.h"
#include "protocols/UEditZkouskaEN13133.h"
#include "protocols/UEditZkouskaEN1418.h"
#include "protocols/UEditZkouskaEN17660.h"
#include "protocols/UEditZkouskaEN287.h"

bool EditENExamRecord(TTypZkousky AExamType, db::DataSet &ADataset)
{
    std::unique_ptr<TFormEditZkouskaEN> dialog;
    switch (AExamType) {
    case tzEN287:
        dialog = std::make_unique<TFormEditZkouskaEN287>();
        break;
    case tzEN1418:
        dialog = std::make_unique<TFormEditZkouskaEN1418>();
        break;
    case tzEN13133:
        dialog = std::make_unique<TFormEditZkouskaEN13133>();
        break;
    case tzEN17660:
        dialog = std::make_unique<TFormEditZkouskaEN17660>();
        break;
    // This kind has a runner of its own and returns before the shared one. An unknown kind throws,
    // so the dialog handed over below is never null.
    case tzEN13067:
        return EditEN13067ExamRecord(ADataset);
    default:
        throw Exception(QStringLiteral("Chybný typ zkoušky"));
    }
    return RunENExamDialog(std::move(dialog), AExamType, ADataset);
}
