#pragma once
// The designation of one qualification test under a European or
// international standard (EN 287-1, EN ISO 9606-1 to -5, EN 287-6, EN 1418,
// EN ISO 14732, EN 13133, EN ISO 13585, EN 13067, EN ISO 17660-1/-2,
// ISO 24394), held as separate fields, composed into its text
// ("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb"), read back and validated.

#include "examrules/UMEEN13067Plastic.h"
#include "examrules/UMEISO4063Methods.h"
#include "examrules/UMEWeldersExam.h"

// A parent-material designation (at most five characters).
class TENZaklmat
{
public:
    TENZaklmat() = default;
    // Trims and checks the text.
    static TENZaklmat FromString(const QString &AValue);
    const QString &Value() const { return FValue; }
    // Raises "Označení základního materiálu smí mít max. 5 znaků \"%s\"".
    void CheckValue() const;

    // The EN ISO 13585 parent-material group (A to F) of a material, or "".
    static QString GetISO13585Group(const QString &ABaseMat);
    QString GetISO13585Group() const { return GetISO13585Group(FValue); }
    // The same as a view: of the material itself when it is a group, else
    // of a text that lives as long as the program.
    static QStringView ISO13585GroupOf(QStringView ABaseMat);

private:
    QString FValue;
};

// Declares a designation field: the value (Null when not given) and its
// setter, which stores through SetValue.
#define ME_EN_EXAM_FIELD(Name)                                                                                         \
public:                                                                                                                \
    const QVariant &Name() const { return F##Name.Variant(); }                                                         \
    void Set##Name(const QVariant &AValue) { SetValue(AValue, F##Name); }                                              \
                                                                                                                       \
private:                                                                                                               \
    TMEExamField F##Name;

class TMEWeldersENExam : public TMEWeldersExam
{
    ME_EN_EXAM_FIELD(CisloEN)
    ME_EN_EXAM_FIELD(Tvar)
    ME_EN_EXAM_FIELD(Druh)
    ME_EN_EXAM_FIELD(DruhSpoje)
    ME_EN_EXAM_FIELD(DoplnkovySvar)
    ME_EN_EXAM_FIELD(Zaklmat1)
    ME_EN_EXAM_FIELD(Zaklmat2)
    ME_EN_EXAM_FIELD(Zaklmat3)
    ME_EN_EXAM_FIELD(Zaklmat4)
    ME_EN_EXAM_FIELD(Zaklmat5)
    ME_EN_EXAM_FIELD(Metoda1)
    ME_EN_EXAM_FIELD(Metoda2)
    ME_EN_EXAM_FIELD(Pridmat1)
    ME_EN_EXAM_FIELD(Pridmat2)
    ME_EN_EXAM_FIELD(FillMatGroup1)
    ME_EN_EXAM_FIELD(FillMatGroup2)
    ME_EN_EXAM_FIELD(MetalTransfer1)
    ME_EN_EXAM_FIELD(MetalTransfer2)
    ME_EN_EXAM_FIELD(Tloustka)
    ME_EN_EXAM_FIELD(Tloustka2)
    ME_EN_EXAM_FIELD(TloustkaMetodou1)
    ME_EN_EXAM_FIELD(Prumer)
    ME_EN_EXAM_FIELD(Prumer2)
    ME_EN_EXAM_FIELD(Poloha)
    ME_EN_EXAM_FIELD(Koren1)
    ME_EN_EXAM_FIELD(Koren2)
    ME_EN_EXAM_FIELD(SmerSvarovani)
    ME_EN_EXAM_FIELD(WeldMetal)
    ME_EN_EXAM_FIELD(RevalidationKind)
    ME_EN_EXAM_FIELD(StupenMechanizace)
    ME_EN_EXAM_FIELD(LengthOverlap)
    ME_EN_EXAM_FIELD(SolderApplyingMethod)
    ME_EN_EXAM_FIELD(SolderApplyingDirection)
    ME_EN_EXAM_FIELD(PlastyModul1)
    ME_EN_EXAM_FIELD(PlastySkupina1)
    ME_EN_EXAM_FIELD(PlastySkupina2)
    ME_EN_EXAM_FIELD(PlastySkupina3)
    ME_EN_EXAM_FIELD(PlastySkupina4)
    ME_EN_EXAM_FIELD(PlastySkupina5)

public:
    explicit TMEWeldersENExam(QObject *AOwner = nullptr);

    // Single or multi-layer: stored as True ("ml"), False ("sl") or Null.
    const QVariant &Vicevrstvy() const { return FVicevrstvy.Variant(); }
    // Null gives Null, a Boolean is kept, an integer 0 or 1 is single or
    // multi-layer, a text must be a layer code (any letter case, see
    // TENMultiRunWeld); anything else raises "Chybný kód vícevrstvého
    // svařování \"%s\"". Reading a row takes the column VICEVRSTVY this way.
    void SetVicevrstvy(const QVariant &AValue);
    // Tloustka minus TloustkaMetodou1; Null without a second process.
    QVariant TloustkaMetodou2() const;
    // Date of the test; an invalid date when not given.
    const QDateTime &DatumZkousky() const { return FDatumZkousky; }
    void SetDatumZkousky(const QDateTime &AValue);

    bool IsISO14732MechanizedWelding() const;
    bool IsISO14732AutomaticWelding() const;
    // The weld details as one text ("ss, nb, ml"); Null when it cannot be
    // built.
    QVariant Details() const;

    // Test specimens of the exam: for a tube ("T") under EN 287-1, EN ISO
    // 9606-1 to -5 or EN ISO 13585 as many (1 to 3) as make 150 mm of the
    // circumference D x 3.14; 1 for any other form or standard. Null for
    // such a tube without a diameter above 0. An exam without a standard
    // raises EConvertError.
    QVariant SpecimensCount() const;
    // The EN 13067 subgroups: entry n from Zaklmat<n> and PlastySkupina<n>.
    // Raises "Položku pro plasty lze získat pouze pro zkoušku dle EN 13067"
    // under any other standard.
    TEN13067Subgroups EN13067Subgroups() const;
    // The last day of validity of an exam of the standard AENCode taken on
    // AExamDate: 36, 24 or 6 months by the way of revalidation a, b, c
    // (EN ISO 9606-1), 72 or 36 months for a or b and no end for c (EN ISO
    // 14732), 36 months (EN 13133, EN ISO 13585), else 24 months; calendar
    // months (the month's last day where the day does not exist), then one
    // day less. No end is a null date (IsNoExpiry). The way of
    // revalidation is one letter a to c in any case; without one, EN ISO
    // 9606-1 and EN ISO 14732 raise. An invalid exam date, or an end
    // outside the dates a database holds, raises too.
    static QDateTime GetExamExpirationDate(const QDateTime &AExamDate, int AENCode,
                                           const QVariant &ARevalidationKind);
    // GetExamExpirationDate of CisloEN and RevalidationKind; without a
    // standard "Neznámé číslo EN, nelze určit datum platnosti zkoušky".
    QDateTime GetExpirationDate(const QDateTime &AExamDate) const override;

    bool EnableCSNPrefix() const { return FEnableCSNPrefix; }
    void SetEnableCSNPrefix(bool AValue) { FEnableCSNPrefix = AValue; }
    bool EnableRangeUnits() const { return FEnableRangeUnits; }
    void SetEnableRangeUnits(bool AValue) { FEnableRangeUnits = AValue; }
    TISO4063Version ISO4063Version() const { return FISO4063Version; }
    void SetISO4063Version(TISO4063Version AValue) { FISO4063Version = AValue; }
    QString ISO4063NormStr() const { return TENNorm::GetISO4063NormStr(FISO4063Version); }

    // The designation composed from the fields; with ABValidate, Validate
    // runs first. Every error passes to the caller.
    QString CalcZkouska(bool ABValidate);
    // The standard's name, behind "ČSN " with EnableCSNPrefix; an unknown
    // code raises "Nelze dekódovat číslo normy %d".
    QString ENNameFromENNumber(const TENNorm &AEN) const;
    // The name of the exam's standard (without "ČSN "); alone, or with the
    // edition in force on the date.
    QString GetExamNormStr() const;
    QString GetExamNormStr(const QDate &AExamDate) const;
    TENNormVersion GetENNormVersion(const QDate &AExamDate) const;
    // "d" for EN ISO 17660, "s" for a butt weld under EN ISO 9606-1, "t"
    // otherwise.
    static QString GetThicknessPrefix(int AENCode, const QVariant &ADruh);
    QString GetThicknessPrefix() const;
    // Decimals that show a small dimension well: 4 below 0.1, 2 below 1,
    // else 1.
    static TENFloatPrecision GetIdealFloatPrecision(double AValue);

    // Ranges of qualification: what the test qualifies the welder for, as
    // display texts in the notation of the standards (UMEWeldersENExamRanges.cpp
    // and UMEWeldersENExamPositions.cpp). A getter gives Null when its rule
    // fails, except where said otherwise; the getters of the second process
    // give "" when there is none. No range changes a field. "-" and the
    // Czech words pass through TranslateStr.
    QVariant RangeBaseMat() const;
    QVariant RangeFillMat1() const;
    QVariant RangeFillMat2() const;
    // Errors (a standard that is not given) pass to the caller.
    QVariant RangeFillMatGroup1() const;
    QVariant RangeFillMatGroup2() const;
    QVariant RangeMethod1() const;
    QVariant RangeMethod2() const;
    // Errors pass to the caller.
    QVariant RangeType() const;
    // "" when it fails.
    QVariant RangeForm() const;
    QVariant RangeDetailsMethod1() const;
    QVariant RangeDetailsMethod2() const;
    // The EN ISO 13585 brazing variables; Null for any other value.
    QVariant RangeSolderApplyingMethod() const;
    QVariant RangeSolderApplyingDirection() const;
    QVariant RangePosition() const;
    // The dimensions set the exam's ThicknessPrecision or DiameterPrecision
    // to suit the tested value for the call and restore it, also after an
    // error.
    QVariant RangeThicknessMethod1();
    QVariant RangeThicknessMethod2();
    QVariant RangeDiameterMethod1();
    QVariant RangeDiameterMethod2();
    QVariant RangeLengthOverlap();

    // The rules behind the ranges, by standard.
    QString GetRangeBaseMatEx(const TENNorm &AEN, const TENZaklmat &ABaseMat, const QString &AFillMat) const;
    static QString GetRangeFillMatEx(const TENNorm &AEN, const TENMethod &AMethod, const QString &AFillMat);
    static QString GetRangeFillMatGroupEx(const TENNorm &AEN, const TENFillMatGroup &AFillMatGroup);
    static QString GetRangeMethodEx(const TENNorm &AEN, const TENMethod &AMethod, const QString &AFillMat);
    // AAditionalWeld: the additional fillet weld as VarIntToBool gives it.
    static QString GetRangeTypeEx(const TENNorm &AEN, const QString &AType1, const QString &AType2,
                                  const QVariant &AAditionalWeld);
    // The fillet-weld positions that a butt-weld piece with an additional
    // fillet weld qualifies.
    static QString GetRangeFWPositionFromBWPiece(const TENNorm &AEN, const QString &AForm);
    static QString GetRangeDetailsEx(const TENNorm &AEN, const QVariant &ARoot1, const QVariant &ARoot2,
                                     const QVariant &AMultiline, const QVariant &ARun, const QVariant &AWeldMetal);
    // ISO 24394 raises "Chybná poloha \"%s\"" or "Chybná typ spoje \"%s %s\"".
    QString GetRangePositionEx(const TENNorm &AEN, const QString &AForm, const QString &AType,
                               const QString &APosition, const QVariant &AAditionalWeld) const;
    QString GetRangeThicknessEx(const TENNorm &AEN, const TENMethod &AMethod, double AThickness,
                                const QString &AType, const QString &AForm);
    QString GetRangeThicknessEx2(const TENNorm &AEN, const TENMethod &AMethod, double AThickness,
                                 double AThickness2, const QString &AType, const QString &AForm);
    QString GetRangeDiameterEx(const TENNorm &AEN, double ADiameter);

    QVariant GetMethod() const override { return FMetoda1.Value().ToVariant(); }
    // The composed designation with validation, or "" when it fails.
    QString GetZkouska() override;
    void Clear() override;
    void LoadFromString(const QString &AValue) override;
    void Validate() const override;

protected:
    void DoLoadFromDB(const IMEDataRow &ADB) override;

private:
    class TReader;
    class TPairElement;
    class TComposer;
    int Code() const;
    // The exam's standard, as TENNorm::FromVariant gives it from CisloEN,
    // and its code alone (checked the same way).
    TENNorm Norm() const;
    int NormCode() const;
    // ENNameFromENNumber of a code.
    QString ENName(int ACode) const;
    // Whether the brazing variables of EN ISO 13585 apply to Metoda1.
    bool ISO13585VariablesNeeded() const;
    void ReadMethods(QStringView AToken, const QString &AText);
    // The filler materials of the token.
    void ReadFillers(const TReader &AReader, QStringView AToken);
    void ReadEN13067(TReader &AReader);
    void ReadISO13585(TReader &AReader);
    void ReadEN2876(TReader &AReader);
    void ReadOther(TReader &AReader);
    void ReadDetails(TReader &AReader, bool AISO9606);
    // The elements written from pairs of fields under the standard ACode:
    // the composer writes them, and the reader refuses a token from which
    // they would write nothing.
    TPairElement WeldTypeElement(int ACode) const;
    TPairElement BaseMatElement(int ACode) const;
    TPairElement FillerElement(int ACode) const;

    TMEExamField FVicevrstvy;
    QDateTime FDatumZkousky;
    bool FEnableCSNPrefix = false;
    bool FEnableRangeUnits = false;
    TISO4063Version FISO4063Version = iso4063_2010;
};

#undef ME_EN_EXAM_FIELD

// The insertion depth (mm) of a brazed pipe joint of outside diameter
// ADiameter (mm), from the table of depths: Null for Null, for a diameter
// of 0 or less and for 110 mm or more. A depth with decimals is a double
// (5.8), a whole one an int (23).
QVariant GetBrazingInsertionDepth(const QVariant &ADiameter);
