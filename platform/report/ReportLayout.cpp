/*
 * Turns a report template into prepared pages by walking its sections, data bands and groups and
 * placing one band after another downwards. PlaceBand is the common path for flowing bands: it
 * runs the events, has BuildBand render the objects relative to the band, breaks the page if
 * needed and lets Emit copy the result at the current height FY. The page footer goes through
 * EndPage instead. The current section, FY, the page flags and the start of the kept block are
 * shared by all these steps, so StartPage must have run before a band is placed.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/ReportAggregates.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportScript.h"

#include <algorithm>
#include <optional>

namespace report {

namespace {

// Tolerance in millimetres, so that rounding in summed heights neither forces a page break nor
// makes touching objects seem to overlap.
constexpr double Epsilon = 1e-6;

QString BandLabel(const ReportBand &ABand)
{
    if (!ABand.Name.isEmpty())
        return ABand.Name;
    switch (ABand.Kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("ReportTitle");
    case BandKind::PageHeader:
        return QStringLiteral("PageHeader");
    case BandKind::PageFooter:
        return QStringLiteral("PageFooter");
    case BandKind::MasterData:
        return QStringLiteral("MasterData");
    case BandKind::DetailData:
        return QStringLiteral("DetailData");
    case BandKind::GroupHeader:
        return QStringLiteral("GroupHeader");
    case BandKind::GroupFooter:
        return QStringLiteral("GroupFooter");
    case BandKind::ReportSummary:
        return QStringLiteral("ReportSummary");
    case BandKind::Child:
        return QStringLiteral("Child");
    }
    return QString();
}

// Every state a script may change in a band (the band's, its objects' and
// its table cells'); put back when the band has been printed.
class BandStateGuard
{
public:
    // Keeps pointers into the objects and table cells, so none may be added or removed while the
    // guard lives.
    explicit BandStateGuard(ReportBand &ABand) : FBand(ABand), FBandState(ABand.State)
    {
        for (auto &object : ABand.Objects) {
            FObjects.push_back({&object->State, object->State});
            if (object->Kind != ObjectKind::Table)
                continue;
            for (TableRow &row : static_cast<TableObject &>(*object).Rows) {
                for (TableCell &cell : row.Cells)
                    FObjects.push_back({&cell.Memo.State, cell.Memo.State});
            }
        }
    }
    ~BandStateGuard()
    {
        FBand.State = FBandState;
        for (auto &[state, saved] : FObjects)
            *state = saved;
    }
    BandStateGuard(const BandStateGuard &) = delete;
    BandStateGuard &operator=(const BandStateGuard &) = delete;

private:
    ReportBand &FBand;
    BandState FBandState;
    std::vector<std::pair<ObjectState *, ObjectState>> FObjects;
};

} // namespace

PreparedPages ReportLayout::Run(ReportTemplate &ATemplate)
{
    FPages.Clear();
    // The pages of all sections go into one list, so page numbers run on from one section to the
    // next.
    for (size_t i = 0; i < ATemplate.Pages.size(); ++i)
        RunSection(ATemplate.Pages[i]);
    return std::move(FPages);
}

void ReportLayout::RunSection(ReportPage &APage)
{
    FSection = &APage;
    StartPage(true);
    for (auto &band : APage.Data)
        RunDataBand(*band, nullptr);
    // The summary is placed after the data and before EndPage, so it can still break to a further
    // page, which then gets the last footer.
    if (APage.Summary)
        PlaceBand(*APage.Summary);
    EndPage(true);
}

void ReportLayout::CheckTerminated()
{
    if (FHost.Terminated())
        Abort();
}

void ReportLayout::StartPage(bool AFirstOfSection)
{
    // Tested before the page is added, so exactly MaxPages pages are still allowed.
    if (FPages.Count() >= MaxPages)
        throw TemplateError(FHost.FileName(), QString(), FSection->Pos,
                            QStringLiteral("Sestava by měla více než %1 stran").arg(MaxPages));
    PreparedPage page;
    page.PaperSize = FSection->PaperSize;
    page.Landscape = FSection->Landscape;
    page.PaperName = FSection->PaperName;
    FPages.Pages.push_back(std::move(page));
    FHost.Script().SetPage(FPages.Count());
    FFirstOfSection = AFirstOfSection;
    FY = FSection->MarginTop;
    const ReportBand *footer = FSection->Footer.get();
    // The body ends above the footer's designed height, or at the bottom margin when the footer is
    // absent or invisible.
    FBodyBottom = FSection->PaperSize.height() - FSection->MarginBottom - (footer && footer->State.Visible ? footer->State.Height : 0);
    FPageFresh = true;
    // Title and header are placed without breaks, since a break here would start another page from
    // within StartPage.
    if (AFirstOfSection && FSection->Title)
        PlaceBand(*FSection->Title, false);
    if (FSection->Header && (!AFirstOfSection || FSection->Header->PrintOnFirstPage)) {
        const bool fresh = FPageFresh; // the page header leaves the page as fresh as it was
        PlaceBand(*FSection->Header, false);
        FPageFresh = fresh;
    }
    // Placing the title or header has set this flag; it is cleared so that StartNewPage on the
    // first band below them does not leave a page with nothing else on it.
    FPageHasData = false;
    FHost.Progress(FPages.Count());
}

void ReportLayout::EndPage(bool ALastOfSection)
{
    ReportBand *footer = FSection->Footer.get();
    // On a section's only page both rules apply, so the footer needs PrintOnFirstPage as well as
    // PrintOnLastPage.
    if (!footer || !footer->State.Visible || (FFirstOfSection && !footer->PrintOnFirstPage) || (ALastOfSection && !footer->PrintOnLastPage))
        return;
    FHost.Script().SetPage(FPages.Count());
    BandStateGuard restore(*footer);
    FHost.Script().CallEvent(footer->OnBeforePrint, ScriptValueOf(footer), BandLabel(*footer), QStringLiteral("OnBeforePrint"));
    if (!footer->State.Visible)
        return;
    const BuiltBand built = BuildBand(*footer);
    // Placed up from the bottom margin by its rendered height, independent of FY.
    Emit(built, FSection->PaperSize.height() - FSection->MarginBottom - built.Height);
}

void ReportLayout::NewPage()
{
    // A block kept together that began on this page below other bands goes
    // with the break to the new page.
    PreparedPage &old = FPages.Pages.back();
    // Moving makes sense only if the block began on this very page with something above it. A
    // block that already starts at the top would gain nothing from a move, so it is simply split.
    const bool move = FKeepDepth > 0 && FKeepPage == FPages.Count() - 1 && !FKeepFresh && FKeepItem <= old.Items.size();
    std::vector<Primitive> moved;
    double movedHeight = 0;
    const double oldKeepY = FKeepY;
    if (move) {
        // Must happen before EndPage: the block is taken as everything from FKeepItem to the end,
        // and the footer's items would otherwise be moved along with it.
        moved.assign(old.Items.begin() + static_cast<std::ptrdiff_t>(FKeepItem), old.Items.end());
        old.Items.erase(old.Items.begin() + static_cast<std::ptrdiff_t>(FKeepItem), old.Items.end());
        movedHeight = FY - FKeepY;
    }
    EndPage(false);
    StartPage(false);
    // The block now starts below the new page's header. This is recorded before the moved items
    // are added, so that they count as part of it.
    if (FKeepDepth > 0) {
        FKeepPage = FPages.Count() - 1;
        FKeepItem = FPages.Pages.back().Items.size();
        FKeepY = FY;
        FKeepFresh = true; // the block starts at the top now: further breaks just break
    }
    if (move) {
        // With the block at 200, FY at 240 and the new page's body starting at 30, the shift is
        // -170 and the moved height 40: an item at 210 lands at 40 and the next band goes to 70.
        const double shift = FY - oldKeepY;
        for (Primitive &p : moved) {
            p.Rect.translate(0, shift);
            FPages.Pages.back().Items.push_back(std::move(p));
        }
        FY += movedHeight;
        if (!moved.empty()) {
            FPageFresh = false;
            FPageHasData = true;
        }
    }
}

void ReportLayout::BeginKeep()
{
    // Blocks nest, but only the outermost start is remembered; an inner block moves as part of the
    // outer one. Each BeginKeep needs its EndKeep.
    if (FKeepDepth++ > 0)
        return;
    FKeepPage = FPages.Count() - 1;
    FKeepItem = FPages.Pages.back().Items.size();
    FKeepY = FY;
    FKeepFresh = FPageFresh;
}

void ReportLayout::EndKeep()
{
    if (FKeepDepth > 0)
        --FKeepDepth;
}

bool ReportLayout::PlaceBand(ReportBand &ABand, bool AAllowBreak)
{
    CheckTerminated();
    if (!ABand.State.Visible)
        return false;
    // Breaks before BeginKeep, so that the kept block starts on the new page.
    if (AAllowBreak && ABand.StartNewPage && FPageHasData)
        NewPage();
    // Keeping a data band or a group is the data walk's business.
    const bool keep = ABand.KeepTogether && !ABand.IsData() && ABand.Kind != BandKind::GroupHeader;
    if (keep)
        BeginKeep();
    // The band is built before the break is decided, because its height is known only once scripts
    // and rendering are done. The guard's block ends first, so the band's state is back to normal
    // before a new page or a child band is started.
    std::optional<BuiltBand> built;
    {
        BandStateGuard restore(ABand);
        FHost.Script().CallEvent(ABand.OnBeforePrint, ScriptValueOf(&ABand), BandLabel(ABand), QStringLiteral("OnBeforePrint"));
        CheckTerminated();
        if (ABand.State.Visible)
            built = BuildBand(ABand);
    }
    if (!built) {
        if (keep)
            EndKeep();
        return false;
    }
    // Asked once, not in a loop: after the break the band is placed whatever its height, and on a
    // fresh page there is no break at all.
    if (AAllowBreak && FY + built->Height > FBodyBottom + Epsilon && !FPageFresh)
        NewPage();
    Emit(*built, FY);
    FY += built->Height;
    FPageFresh = false;
    FPageHasData = true;
    // Placed while the block is still kept, so a break before the child can take the parent along.
    // A hidden band returned earlier and prints no children.
    if (ABand.Child)
        PlaceBand(*ABand.Child, AAllowBreak);
    if (keep)
        EndKeep();
    return true;
}

ReportLayout::BuiltBand ReportLayout::BuildBand(ReportBand &ABand)
{
    struct Placed
    {
        double Top = 0;
        double Bottom = 0; // as designed
        double Height = 0; // as rendered
        size_t First = 0;
        size_t Count = 0;
    };
    ReportScript &script = FHost.Script();
    const QString beforePrint = QStringLiteral("OnBeforePrint");
    const QString afterData = QStringLiteral("OnAfterData");
    BuiltBand built;
    std::vector<Placed> placed;
    for (auto &object : ABand.Objects) {
        ReportObject &o = *object;
        std::vector<MemoObject *> cells;
        if (o.Kind == ObjectKind::Table) {
            for (TableRow &row : static_cast<TableObject &>(o).Rows) {
                for (TableCell &cell : row.Cells)
                    cells.push_back(&cell.Memo);
            }
        }
        // Runs even for an object that is invisible by design, so a script can switch it on.
        // Visibility is tested after this event and once more after OnAfterData.
        script.CallEvent(o.OnBeforePrint, ScriptValueOf(&o), ObjectLabel(o), beforePrint);
        for (MemoObject *cell : cells)
            script.CallEvent(cell->OnBeforePrint, ScriptValueOf(cell), ObjectLabel(*cell), beforePrint);
        if (!o.State.Visible)
            continue;
        FRenderer.Evaluate(o);
        script.CallEvent(o.OnAfterData, ScriptValueOf(&o), ObjectLabel(o), afterData);
        for (MemoObject *cell : cells)
            script.CallEvent(cell->OnAfterData, ScriptValueOf(cell), ObjectLabel(*cell), afterData);
        if (!o.State.Visible)
            continue;
        Placed p;
        // Read after both events, so positions changed by a script are the ones that count as
        // designed.
        p.Top = o.State.Bounds.top();
        p.Bottom = o.State.Bounds.bottom();
        p.First = built.Items.size();
        p.Height = FRenderer.Render(o, built.Items);
        p.Count = built.Items.size() - p.First;
        placed.push_back(p);
    }

    // An object that grew pushes down every object that lies below it.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorted by top edge so that shift[j] is final before a lower object uses it.
    std::stable_sort(order.begin(), order.end(), [&placed](size_t a, size_t b) { return placed[a].Top < placed[b].Top; });
    std::vector<double> shift(placed.size(), 0.0);
    double height = ABand.State.Height;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        for (size_t m = 0; m < k; ++m) {
            const size_t j = order[m];
            const double growth = placed[j].Height - (placed[j].Bottom - placed[j].Top);
            // Three objects, one below the other: the first spans 0 to 5 but renders 8 high, so
            // the second at 6 shifts by 3. The third, below the second, also gets 3, as the
            // largest shift passed down counts. Objects beside each other do not push, and one
            // that shrank pulls nothing up.
            if (placed[j].Bottom <= placed[i].Top + Epsilon)
                shift[i] = qMax(shift[i], shift[j] + qMax(0.0, growth));
        }
        for (size_t item = placed[i].First; item < placed[i].First + placed[i].Count; ++item)
            built.Items[item].Rect.translate(0, shift[i]);
        // The band never gets lower than its State.Height and grows to the lowest rendered edge.
        height = qMax(height, placed[i].Top + shift[i] + placed[i].Height);
    }
    built.Height = height;
    return built;
}

void ReportLayout::Emit(const BuiltBand &ABuilt, double AY)
{
    std::vector<Primitive> &items = FPages.Pages.back().Items;
    // Works on copies; band coordinates become page coordinates by adding the left margin and AY.
    for (Primitive p : ABuilt.Items) {
        p.Rect.translate(FSection->MarginLeft, AY);
        items.push_back(std::move(p));
    }
}

void ReportLayout::RunDataBand(ReportBand &ABand, ReportDataSet *AMaster)
{
    CheckTerminated();
    if (!ABand.State.Visible)
        return;
    ReportScript &script = FHost.Script();
    ReportDataSet &dataSet = FHost.BandDataSet(ABand, AMaster);
    // Without records nothing is printed, not even group headers or footers.
    if (dataSet.Eof())
        return;
    const int savedLine = script.Line();
    const size_t groups = ABand.Groups.size();
    std::vector<ScriptValue> current(groups), next(groups);
    std::vector<bool> kept(groups, false);
    auto conditions = [&](std::vector<ScriptValue> &AValues, int ALine) {
        script.SetLine(ALine);
        for (size_t g = 0; g < groups; ++g) {
            const ReportGroup &group = ABand.Groups[g];
            AValues[g] = script.Evaluate(group.Condition, group.Name.isEmpty() ? QStringLiteral("Group") : group.Name, group.Pos);
        }
    };
    // Counts the records of this run from 1. A detail band starts again at 1 under each master
    // record, and the script's earlier line is put back at the end.
    int line = 0;
    size_t open = 0; // the first group level that starts at this record
    conditions(current, 1);
    while (true) {
        // Opens the groups from the outermost changed level inwards. Each is reset before its
        // header is printed, and the keeping starts before the header so that header and records
        // stay together.
        for (size_t g = open; g < groups; ++g) {
            ReportGroup &group = ABand.Groups[g];
            FHost.Aggregates().ResetGroup(group.Id);
            kept[g] = group.Header && group.Header->KeepTogether;
            if (kept[g])
                BeginKeep();
            if (group.Header)
                PlaceBand(*group.Header);
        }
        script.SetLine(++line);
        // Comes after the group reset, which would otherwise discard this record, and before the
        // band itself is printed.
        FHost.Aggregates().Accumulate(ABand.Id);
        if (ABand.KeepTogether)
            BeginKeep();
        // The answer is ignored: the details of a record run even when a script hides its band.
        PlaceBand(ABand);
        for (auto &detail : ABand.Details)
            RunDataBand(*detail, &dataSet);
        script.SetLine(line);
        if (ABand.KeepTogether)
            EndKeep();
        FHost.Progress(FPages.Count());
        CheckTerminated();

        // Footers are printed on the last record of their group.
        dataSet.Next();
        const bool eof = dataSet.Eof();
        size_t close = 0;
        if (!eof) {
            // The conditions have to be evaluated on the next record to see whether a group ends;
            // the line is then set back, as the footers still belong to the current one.
            conditions(next, line + 1);
            script.SetLine(line);
            // The first changed level closes together with all levels inside it. With two groups,
            // a change in the inner one gives 1, in the outer one 0, and no change gives 2, which
            // closes nothing. At the end of the data it stays 0 and all close.
            close = groups;
            for (size_t g = 0; g < groups; ++g) {
                if (!ScriptOps::Equal(next[g], current[g])) {
                    close = g;
                    break;
                }
            }
            // Steps back so that the footers read the last record of their group; the Next() after
            // them returns to the new record.
            if (close < groups)
                dataSet.Prior();
        }
        // Footers go from the innermost group outwards, and each group's keeping ends only after
        // its footer.
        for (size_t g = groups; g-- > close;) {
            if (ABand.Groups[g].Footer)
                PlaceBand(*ABand.Groups[g].Footer);
            if (kept[g])
                EndKeep();
        }
        if (eof)
            break;
        if (close < groups)
            dataSet.Next();
        current.swap(next);
        open = close;
    }
    script.SetLine(savedLine);
}

} // namespace report
