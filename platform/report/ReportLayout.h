#pragma once
// The page flow of a report: pages are opened with the report title (first
// page of a template page) and the page header, data bands walk their
// datasets record by record with their groups (header, records, footer on
// a change of the condition), details and child bands, the summary comes
// last and the page footer closes every page at the bottom margin. A band
// that does not fit goes to a new page; a band that does not fit even
// there is put on it anyway (so nothing loops). StartNewPage, KeepTogether
// (the band with its children and details, a group header with the whole
// group: when a page break falls inside, the part already on the page
// moves to the new one) and the first/last page rules of the page header
// and footer apply.
//
// Events run, and scripts' changes to bands and objects are undone, once
// per print of a band. A stop (Terminated) raises EAbort.

#include "platform/report/ReportObjects.h"

namespace report {

class ReportAggregates;
class ReportScript;

// What the layout needs of the running report.
class LayoutHost : public RenderContext
{
public:
    virtual ReportScript &Script() = 0;
    virtual ReportAggregates &Aggregates() = 0;
    // The dataset a data band walks, opened: under a master record only
    // the records that belong to it. Raises EReportError naming the band.
    virtual ReportDataSet &BandDataSet(const ReportBand &ABand, ReportDataSet *AMaster) = 0;
    virtual bool Terminated() = 0;
    // Called after every record and page, with the number of the page
    // being filled.
    virtual void Progress(int APage) = 0;
};

class ReportLayout
{
public:
    // More pages than this stop the report with an error.
    static constexpr int MaxPages = 100000;

    explicit ReportLayout(LayoutHost &AHost) : FHost(AHost), FRenderer(AHost) {}

    PreparedPages Run(ReportTemplate &ATemplate);

private:
    struct BuiltBand
    {
        std::vector<Primitive> Items; // relative to the band's top
        double Height = 0;
    };

    void RunSection(ReportPage &APage);
    void StartPage(bool AFirstOfSection);
    void EndPage(bool ALastOfSection);
    void NewPage();
    // Prints the band and its child bands; false when it is not visible.
    bool PlaceBand(ReportBand &ABand, bool AAllowBreak = true);
    BuiltBand BuildBand(ReportBand &ABand);
    void Emit(const BuiltBand &ABuilt, double AY);
    void RunDataBand(ReportBand &ABand, ReportDataSet *AMaster);
    void BeginKeep();
    void EndKeep();
    void CheckTerminated();

    LayoutHost &FHost;
    ObjectRenderer FRenderer;
    PreparedPages FPages;
    ReportPage *FSection = nullptr;
    double FY = 0;            // where the next band goes (mm from the page's top)
    double FBodyBottom = 0;   // above the page footer
    bool FPageFresh = true;   // nothing but the page header on the page yet
    bool FPageHasData = false; // more than the title and the page header: StartNewPage breaks
    bool FFirstOfSection = true;
    // The block kept together: where it starts.
    int FKeepDepth = 0;
    int FKeepPage = -1;
    size_t FKeepItem = 0;
    double FKeepY = 0;
    bool FKeepFresh = false;
};

} // namespace report
