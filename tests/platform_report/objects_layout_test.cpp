// The objects of a band on the page: pictures (blob fields, files of the
// report folder only, embedded), Czech text and fonts, display formats,
// tables, check boxes, rich text, shapes, charts and paper sizes.

#include "LayoutTestSupport.h"

#include "platform/report/ReportObjects.h"
#include "platform/report/ReportTextMetrics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace layout_test;
using report::PrimitiveKind;

namespace {

// A failed ASSERT leaves only this helper, not the test that called it, though the test is still
// marked as failed. An existing file is overwritten, and the content is flushed when the QFile
// goes out of scope.
void WriteFile(const QString &APath, const QByteArray &AContent)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AContent);
}

// The fixture holds nothing between tests; templates, pictures and temporary folders are made
// inside each test.
class ObjectsLayout : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
};

TEST_F(ObjectsLayout, PictureFromABlobField)
{
    const QByteArray png = ImageBytes("PNG");
    // Built by hand because the photo field is added with an extra flag, unlike the plain text
    // field. The values in each row follow the order in which the fields were added.
    auto photos = std::make_unique<report::ReportMemoryDataSet>();
    photos->SetUserName(QStringLiteral("Foto"));
    photos->AddField(QStringLiteral("JMENO"));
    photos->AddField(QStringLiteral("FOTO"), true);
    photos->AddRow({QStringLiteral("s fotkou"), png});
    photos->AddRow({QStringLiteral("bez fotky"), QVariant()});
    photos->AddRow({QStringLiteral("bitmapa"), ImageBytes("BMP", 5, 7)});
    report::Report report;
    // The band is 30 mm high, so the records start at 10, 40 and 70 mm, which the positions below
    // rely on.
    report.LoadFromString(OnePage(QStringLiteral(
        "<MasterData DataSet=\"Foto\" Height=\"30\"><Picture Name=\"Obr\" Left=\"5\" Width=\"20\" Height=\"25\" DataSet=\"Foto\" "
        "Field=\"FOTO\" KeepAspectRatio=\"false\"/></MasterData>")));
    report.AddDataSet(photos.get());
    ASSERT_TRUE(report.Prepare());
    const auto pictures = Named(report.Pages().Pages.at(0), QStringLiteral("Obr"), PrimitiveKind::Picture);
    ASSERT_EQ(2u, pictures.size()); // the row without a photo has none
    // A PNG goes through byte for byte, without being decoded and encoded again.
    EXPECT_EQ(png, pictures[0].ImageData);
    EXPECT_EQ(QByteArray("png"), pictures[0].ImageFormat);
    // Left is the 10 mm margin plus 5, top is the margin alone. Pictures have no padding, unlike
    // the text of memos.
    EXPECT_EQ(QRectF(15, 10, 20, 25), pictures[0].Rect);
    EXPECT_FALSE(pictures[0].KeepAspectRatio);
    // Other formats become PNG.
    EXPECT_EQ(QByteArray("png"), pictures[1].ImageFormat);
    // Decoded explicitly as PNG, which shows that the BMP was really converted and not just
    // labelled, and that its 5 by 7 pixels were kept.
    EXPECT_EQ(QSize(5, 7), QImage::fromData(pictures[1].ImageData, "PNG").size());
    // 10 + 2 * 30: the record without a photo leaves no picture but still takes its band height.
    EXPECT_DOUBLE_EQ(70, pictures[1].Rect.top());

    // Data that is no picture is an error of the object.
    photos->AddRow({QStringLiteral("poškozená"), QByteArray("\x89PNG nic")});
    // The row was added after the data set had been handed over, so a second Prepare reads the
    // data again and meets it.
    const QString message = ErrorOf([&] { report.Prepare(); });
    // The message must name the object, so that the faulty place in a template can be found.
    EXPECT_TRUE(message.contains(QStringLiteral("objekt Obr"))) << message.toStdString();
}

TEST_F(ObjectsLayout, ProgramFunctionLoadsAPictureFromAFieldForOnePrint)
{
    // How the program's script functions put a blob into a picture.
    const QByteArray png = ImageBytes("PNG");
    // NACIST tells the script for which records to load the photo. Both records hold the same
    // picture, so its absence can only come from the script.
    auto photos = std::make_unique<report::ReportMemoryDataSet>();
    photos->SetUserName(QStringLiteral("Foto"));
    photos->AddField(QStringLiteral("NACIST"));
    photos->AddField(QStringLiteral("FOTO"), true);
    photos->AddRow({true, png});
    photos->AddRow({false, png});
    report::Report report;
    // The declaration in Pascal form gives the name and the parameters, the lambda does the work
    // when a script calls it. The same registration also serves the second template loaded further
    // down.
    report.GetScript().AddFunction(
        QStringLiteral("procedure LoadPic(Field: TField; Picture: TfrxPictureView)"), [](ScriptCall &c) {
            // The arguments arrive as script values and are turned back into report objects. A
            // value of another kind gives a null pointer, here the memo passed as a picture, so
            // both must be tested before use.
            report::ReportField *field = report::FieldFromScript(c.Arg(0), c.Owner());
            report::PictureObject *picture = report::PictureFromScript(c.Arg(1), c.Owner());
            if (!field || !picture)
                throw report::EReportError(QStringLiteral("LoadPic: pole a obrázek"));
            report::SetPictureData(*picture, field->Value().toByteArray());
            return ScriptValue();
        });
    // Pred loads the photo into the picture when NACIST is true. Spatne does the opposite and
    // passes the memo, so it fails only at the second record, after the first one has printed.
    report.LoadFromString(OnePage(QStringLiteral(
                                      "<MasterData DataSet=\"Foto\" Height=\"30\"><Picture Name=\"Obr\" Width=\"20\" Height=\"25\" "
                                      "OnBeforePrint=\"Pred\"/><Memo Name=\"Text\" Left=\"30\" OnBeforePrint=\"Spatne\"/></MasterData>"),
                                  QStringLiteral("<Script>procedure Pred(Sender: TObject); begin if Foto['NACIST'] then "
                                                 "LoadPic(Foto.FieldByName('FOTO'), Obr); end;\n"
                                                 "procedure Spatne(Sender: TObject); begin if not Foto['NACIST'] then "
                                                 "LoadPic(Foto.FieldByName('FOTO'), Text); end; begin end.</Script>")));
    report.AddDataSet(photos.get());
    // The second record hands a memo for the picture: the program's error, at the event.
    const QString message = ErrorOf([&] { report.Prepare(); });
    // The text thrown by the function must survive, and the report adds the object and the event
    // in which the script was running.
    EXPECT_TRUE(message.contains(QStringLiteral("LoadPic: pole a obrázek"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("objekt Text, událost OnBeforePrint"))) << message.toStdString();

    photos->AddRow({true, png});
    // Loading again replaces the template by one without the wrong handler. The data set and the
    // function stay registered, and the data now has true, false, true.
    report.LoadFromString(OnePage(QStringLiteral(
                                      "<MasterData DataSet=\"Foto\" Height=\"30\"><Picture Name=\"Obr\" Width=\"20\" Height=\"25\" "
                                      "OnBeforePrint=\"Pred\"/></MasterData>"),
                                  QStringLiteral("<Script>procedure Pred(Sender: TObject); begin if Foto['NACIST'] then "
                                                 "LoadPic(Foto.FieldByName('FOTO'), Obr); end; begin end.</Script>")));
    ASSERT_TRUE(report.Prepare());
    const auto pictures = Named(report.Pages().Pages.at(0), QStringLiteral("Obr"), PrimitiveKind::Picture);
    // Loaded for the first and third records; the second one's print has none.
    ASSERT_EQ(2u, pictures.size());
    // Tops of 10 and 70 belong to records 1 and 3. A picture left over from the first record would
    // show up at 40.
    EXPECT_DOUBLE_EQ(10, pictures[0].Rect.top());
    EXPECT_DOUBLE_EQ(70, pictures[1].Rect.top());
    EXPECT_EQ(png, pictures[1].ImageData);
}

TEST_F(ObjectsLayout, PictureFilesComeOnlyFromTheReportFolder)
{
    QTemporaryDir root;
    // The report folder is one level below the temporary root, so that a file can lie next to it,
    // outside but within reach of a relative path.
    const QString reports = QDir(root.path()).filePath(QStringLiteral("Reports"));
    QDir().mkpath(reports + QStringLiteral("/obrazky"));
    const QByteArray png = ImageBytes("PNG");
    WriteFile(reports + QStringLiteral("/obrazky/logo.png"), png);
    WriteFile(root.path() + QStringLiteral("/tajne.png"), png);
    // By its name the link lies in the report folder, but its target does not; looking at the path
    // text alone would let it through.
    QFile::link(root.path() + QStringLiteral("/tajne.png"), reports + QStringLiteral("/odkaz.png"));
    // This file lies in the folder itself, yet it pulls in an image from elsewhere, so the place
    // of the file is not enough and its content matters too.
    WriteFile(reports + QStringLiteral("/vnejsi.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
              "<image xlink:href=\"/etc/hostname\" width=\"10\" height=\"10\"/></svg>");
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>";
    // The counterpart without any reference, to show that SVG as such is accepted.
    WriteFile(reports + QStringLiteral("/kruh.svg"), svg);

    struct Case
    {
        QString file;
        bool allowed;
    };
    // The refused files are a path upwards, an absolute path, the link, the SVG with an outside
    // image and a file that does not exist. Each must fail in the same way, as an error of the
    // object.
    for (const Case &c : {Case{QStringLiteral("obrazky/logo.png"), true}, Case{QStringLiteral("kruh.svg"), true},
                          Case{QStringLiteral("../tajne.png"), false}, Case{root.path() + QStringLiteral("/tajne.png"), false},
                          Case{QStringLiteral("odkaz.png"), false}, Case{QStringLiteral("vnejsi.svg"), false},
                          Case{QStringLiteral("chybi.png"), false}}) {
        // The template itself is written into the report folder, because relative picture names
        // are taken from the folder of the loaded template.
        const QString path = QDir(reports).filePath(QStringLiteral("EV$OBRAZEK.fr3"));
        WriteFile(path, OnePage(QStringLiteral("<ReportTitle Height=\"20\"><Picture Name=\"Logo\" Width=\"20\" Height=\"20\" File=\"%1\"/>"
                                               "</ReportTitle>")
                                    .arg(c.file))
                            .toUtf8());
        report::Report report;
        // Loaded from disk and not from a string, so that the report knows its folder.
        report.LoadFromFile(path);
        // Loading the template succeeds in all cases; the picture is opened, and refused, only
        // while preparing.
        const QString message = ErrorOf([&] { report.Prepare(); });
        if (c.allowed) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            const auto pictures = Named(report.Pages().Pages.at(0), QStringLiteral("Logo"), PrimitiveKind::Picture);
            ASSERT_EQ(1u, pictures.size());
            // Both kinds keep their original bytes, so an SVG stays a vector picture and is not
            // turned into PNG.
            EXPECT_EQ(c.file.endsWith(QStringLiteral(".svg")) ? svg : png, pictures[0].ImageData);
        } else {
            // Only the object's name is required, the rest of the wording is left open.
            EXPECT_TRUE(message.contains(QStringLiteral("objekt Logo"))) << c.file.toStdString() << ": " << message.toStdString();
        }
    }
}

TEST_F(ObjectsLayout, CzechTextFontsAndDisplayFormats)
{
    // The second record has a null price and a date with a time, to compare them with the plain
    // number and date of the first.
    auto data = Table(QStringLiteral("D"), {QStringLiteral("TEXT"), QStringLiteral("CENA"), QStringLiteral("DATUM")},
                      {{QStringLiteral("Šťastný řidič Ďábelských ódy"), 1234.5, QDate(2024, 2, 29)},
                       {QStringLiteral("Ž"), QVariant(), QDateTime(QDate(2023, 12, 31), QTime(8, 5))}});
    report::Report report;
    // The last memo prints the same values without a format, and its doubled bracket stands for a
    // literal one, so [[x] prints as [x] and is not evaluated.
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <MasterData DataSet="D" Height="6">
    <Memo Name="Text" Width="80" Height="6" Font="Písmo, které není" FontSize="12" FontStyle="Bold,Italic">Čeština: [D['TEXT']]</Memo>
    <Memo Name="Cena" Left="80" Width="30" Height="6" FormatKind="Number" Format="%.2n">[D['CENA']]</Memo>
    <Memo Name="Datum" Left="110" Width="30" Height="6" FormatKind="Date">[D['DATUM']]</Memo>
    <Memo Name="Bez" Left="140" Width="50" Height="6">[D['CENA']]|[D['DATUM']]|[[x]</Memo>
  </MasterData>)"),
                                  QString(), QStringLiteral("Font=\"DejaVu Serif\"")));
    report.AddDataSet(data.get());
    ASSERT_TRUE(report.Prepare());
    const report::PreparedPage &page = report.Pages().Pages.at(0);
    // 1234.5 becomes 1 234,50 with a no-break space under the number format and 1234,5 without
    // one. The Date format drops the time, which the plain memo shows as 8:05:00. A null price
    // prints as an empty text in both.
    EXPECT_EQ((QStringList{QStringLiteral("Čeština: Šťastný řidič Ďábelských ódy"), QString::fromUtf8("1\u00a0234,50"),
                           QStringLiteral("29.02.2024"), QStringLiteral("1234,5|29.02.2024|[x]"), QStringLiteral("Čeština: Ž"),
                           QStringLiteral("31.12.2023"), QStringLiteral("|31.12.2023 8:05:00|[x]")}),
              Texts(page))
        << Joined(Texts(page));
    // A family that is not installed falls back to one with the Czech letters.
    const report::Primitive text = Named(page, QStringLiteral("Text")).at(0);
    // Compared with the function's result and not with a fixed name, as the family depends on the
    // fonts installed. Size and style must survive the change of family.
    EXPECT_EQ(report::FallbackFontFamily(), text.Font.Family);
    EXPECT_DOUBLE_EQ(12, text.Font.SizePt);
    EXPECT_TRUE(text.Font.Bold);
    EXPECT_TRUE(text.Font.Italic);
    // This memo names no font and takes the one of the page. ResolveFontFamily is asked as well,
    // so the check also holds where that font is not installed.
    EXPECT_EQ(report::ResolveFontFamily(QStringLiteral("DejaVu Serif")), Named(page, QStringLiteral("Cena")).at(0).Font.Family);
}

TEST_F(ObjectsLayout, TemplateFileIsUtf8)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("EV$DOBRA.fr3"));
    const QString bad = dir.filePath(QStringLiteral("EV$SPATNA.fr3"));
    const QString text = OnePage(QStringLiteral("<ReportTitle Height=\"6\"><Memo Width=\"50\" Height=\"6\">Žluťoučký kůň</Memo></ReportTitle>"));
    // The byte order mark in front must be accepted and must not get into the template.
    WriteFile(good, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    // Besides the accented letters turned into single bytes, the last byte opens a three-byte
    // sequence that never comes, so the file cannot be read as UTF-8.
    WriteFile(bad, QByteArray(text.toLatin1()).append("\xE8")); // a Latin-2 "č"
    report::Report report;
    report.LoadFromFile(good);
    EXPECT_EQ(dir.path(), report.ReportDir());
    ASSERT_TRUE(report.Prepare());
    EXPECT_EQ(QStringList{QStringLiteral("Žluťoučký kůň")}, Texts(report.Pages().Pages.at(0)));
    const QString message = ErrorOf([&] { report.LoadFromFile(bad); });
    EXPECT_TRUE(message.contains(QStringLiteral("UTF-8"))) << message.toStdString();
    // The good template was loaded before, but a failed load does not leave it in place.
    EXPECT_FALSE(report.IsLoaded());
}

TEST_F(ObjectsLayout, TableCellsSpanAndStretchTheirRow)
{
    report::Report report;
    // The rows take 6 + 5 = 11 mm from Top 2, so the table ends by design at 13, exactly where Pod
    // begins. Cells without a name of their own appear under the table's name, and the title band
    // is lower than its content.
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <ReportTitle Height="5">
    <Table Name="Tab" Left="10" Top="2" Frame="All" FontSize="9">
      <Column Width="20"/><Column Width="30"/><Column Width="40"/>
      <Row Height="6"><Cell Name="A1">A</Cell><Cell ColSpan="2" HAlign="Center">B+C</Cell></Row>
      <Row Height="5"><Cell>1</Cell><Cell Stretch="true">[Dlouhy]</Cell><Cell Name="C2">[1 + 2]</Cell></Row>
    </Table>
    <Memo Name="Pod" Top="13" Width="20" Height="5">pod</Memo>
  </ReportTitle>)"),
                                  QStringLiteral("<Variable Name=\"Dlouhy\" Value=\"'jedna dva tři čtyři pět šest sedm osm devět deset'\"/>")));
    ASSERT_TRUE(report.Prepare());
    const report::PreparedPage &page = report.Pages().Pages.at(0);
    const auto a1 = Named(page, QStringLiteral("A1"), PrimitiveKind::Rect);
    const auto spanned = Named(page, QStringLiteral("Tab"), PrimitiveKind::Rect);
    const auto c2 = Named(page, QStringLiteral("C2"), PrimitiveKind::Rect);
    ASSERT_EQ(1u, a1.size());
    ASSERT_EQ(3u, spanned.size()); // B+C, 1, the long text
    ASSERT_EQ(1u, c2.size());
    // Margin 10 plus the table's offsets 10 and 2 give the corner at 20, 12.
    EXPECT_EQ(QRectF(20, 12, 20, 6), a1[0].Rect);
    // The spanning cell starts after the first column, at 20 + 20, and is as wide as the two
    // columns it covers, 30 + 40.
    EXPECT_EQ(QRectF(40, 12, 70, 6), spanned[0].Rect);
    // The long text makes the whole second row higher.
    const double row2 = spanned[2].Rect.height();
    EXPECT_GT(row2, 5.0);
    // The neighbours of the stretched cell take the same height, so the frames of the row stay
    // aligned. The row starts at 12 + 6 = 18.
    EXPECT_EQ(QRectF(20, 18, 20, row2), spanned[1].Rect);
    EXPECT_EQ(QRectF(70, 18, 40, row2), c2[0].Rect);
    EXPECT_EQ(QStringLiteral("3"), Named(page, QStringLiteral("C2")).at(0).Text);
    // The table grew: the memo below it moves down with it.
    EXPECT_DOUBLE_EQ(10 + 13 + (row2 - 5) + 0.5, Named(page, QStringLiteral("Pod")).at(0).Rect.top());
}

TEST_F(ObjectsLayout, CheckBoxesRichTextShapesAndPaper)
{
    auto data = Table(QStringLiteral("D"), {QStringLiteral("PROSPEL"), QStringLiteral("POZNAMKA")},
                      {{QStringLiteral("P"), QStringLiteral("<b>a & b</b>")}, {QStringLiteral("N"), QVariant()}});
    report::Report report;
    // Checked is an expression, evaluated for each record. The values P and N give one box ticked
    // and one empty.
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <MasterData DataSet="D" Height="10">
    <CheckBox Name="Ok" Width="4" Height="4" Checked="D['PROSPEL'] = 'P'"/>
    <RichText Name="Pozn" Left="10" Width="60" Height="5"><![CDATA[<p>Poznámka: <i>[D['POZNAMKA']]</i></p>]]></RichText>
    <Line Name="Cara" Left="0" Top="9" Width="190" Height="0" FrameWidth="0.5" FrameStyle="Dash"/>
    <Ellipse Name="Kruh" Left="100" Width="5" Height="5" Fill="#00ff00" FrameWidth="0"/>
  </MasterData>)"),
                                  QString(), QStringLiteral("Paper=\"DL\" Orientation=\"Landscape\" Margin=\"5\"")));
    report.AddDataSet(data.get());
    ASSERT_TRUE(report.Prepare());
    const report::PreparedPage &page = report.Pages().Pages.at(0);
    EXPECT_EQ(QStringLiteral("DL"), page.PaperName);
    // DL is 110 by 220 mm upright; landscape swaps the sides, so the size is already the turned
    // one and must not be swapped again.
    EXPECT_EQ(QSizeF(220, 110), page.PaperSize);
    EXPECT_TRUE(page.Landscape);

    const auto checks = Named(page, QStringLiteral("Ok"), PrimitiveKind::CheckBox);
    ASSERT_EQ(2u, checks.size());
    EXPECT_TRUE(checks[0].Checked);
    EXPECT_FALSE(checks[1].Checked);
    const auto rich = Named(page, QStringLiteral("Pozn"), PrimitiveKind::RichText);
    ASSERT_EQ(2u, rich.size());
    // Values go into the HTML as text, not as markup.
    EXPECT_EQ(QStringLiteral("<p>Poznámka: <i>&lt;b&gt;a &amp; b&lt;/b&gt;</i></p>"), rich[0].Text);
    const auto line = Named(page, QStringLiteral("Cara"), PrimitiveKind::Line);
    ASSERT_EQ(2u, line.size());
    // The margin is 5 here, so the line lies at 5 + 9 = 14. Its zero height stays zero, without
    // any padding.
    EXPECT_EQ(QRectF(5, 14, 190, 0), line[0].Rect);
    EXPECT_DOUBLE_EQ(0.5, line[0].FrameWidth);
    // The style is kept as the number of the Qt pen style.
    EXPECT_EQ(int(Qt::DashLine), line[0].FrameStyle);
    const auto ellipse = Named(page, QStringLiteral("Kruh"), PrimitiveKind::Ellipse);
    ASSERT_EQ(2u, ellipse.size());
    EXPECT_EQ(QColor(0, 255, 0), ellipse[0].FillColor);
    // A frame width of 0 means no frame at all, so no side is left to draw and only the fill
    // remains.
    EXPECT_EQ(0, ellipse[0].FrameSides);
}

TEST_F(ObjectsLayout, RichTextReadsNoFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velky.png"));
    WriteFile(path, ImageBytes("PNG", 400, 400));
    // The same picture is asked for twice, by its full file address and by its bare name, as the
    // two are resolved in different ways.
    const QString html = QStringLiteral("<p>a</p><img src=\"%1\"/><img src=\"velky.png\"/>").arg(QUrl::fromLocalFile(path).toString());
    report::ReportTextDocument document(html, report::PreparedFont());
    // The base address makes the bare name lead to the real file, so the picture is not missing
    // merely because it cannot be found. The slash at the end matters: without it the last folder
    // would be cut off when resolving.
    document.setBaseUrl(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
    document.setTextWidth(1000);
    EXPECT_LT(document.size().height(), 100.0); // one line of text, no 400-pixel picture
    // Asks for the picture directly too, so the result does not rest on the height of the layout
    // alone.
    EXPECT_TRUE(document.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(path)).isNull());
}

TEST_F(ObjectsLayout, ChartIsAnSvgPictureOfItsDataset)
{
    auto counts = Table(QStringLiteral("Stat"), {QStringLiteral("ROK"), QStringLiteral("POCET")},
                        {{2019, 12}, {2020, 7}, {2021, 15}});
    report::Report report;
    // Category and Value are expressions evaluated over the rows of Stat. The title is text with
    // an expression in brackets, so Nazev puts ZK at its end.
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <ReportTitle Height="80">
    <Chart Name="Graf" Width="150" Height="80" DataSet="Stat" Category="Stat['ROK']" Value="Stat['POCET']" Title="Počet zkoušek [Nazev]"/>
  </ReportTitle>)"),
                                  QStringLiteral("<Variable Name=\"Nazev\" Value=\"'ZK'\"/>")));
    report.AddDataSet(counts.get());
    ASSERT_TRUE(report.Prepare());
    const auto charts = Named(report.Pages().Pages.at(0), QStringLiteral("Graf"), PrimitiveKind::Picture);
    ASSERT_EQ(1u, charts.size());
    EXPECT_EQ(QByteArray("svg"), charts[0].ImageFormat);
    const QString svg = QString::fromUtf8(charts[0].ImageData);
    // The labels must be present in the SVG as readable text. One for each record and the title
    // show that the whole data set was read and the variable filled in.
    for (const char *label : {"2019", "2020", "2021", "Počet zkoušek ZK"})
        EXPECT_TRUE(svg.contains(QString::fromUtf8(label))) << label;
}

} // namespace
