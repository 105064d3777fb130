#pragma once
// Writing what a grid shows into an Excel workbook (.xlsx): the visible
// columns in the order shown with their captions, then every row that
// passes the filter in the view's sort order. Numbers stay numbers, dates
// and timestamps become Excel dates with a date format, booleans Excel's
// TRUE/FALSE, text is written as shown; empty values leave the cell empty.

#include "core/base/Exception.h"

#include <QString>

#include <functional>

class QTableView;

WENDLOR_DECLARE_EXCEPTION(EcxGridExportError, Exception)

// The workbook is written beside AFileName under a temporary name and put in
// its place only when complete: a failed export leaves no half-written file
// and an existing file as it was. AProgress receives 0 to 100 whenever the
// share of rows written grows by a whole percent. Errors raise
// EcxGridExportError naming the file.
void ExportGridToXlsx(const QTableView &AGrid, const QString &AFileName,
                      const std::function<void(int APercent)> &AProgress = {});
