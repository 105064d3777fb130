#pragma once
// ČSN 05 0705 designations of basic exams ("ZK") and trainings ("ZP"): a
// prefix, one or two process numbers, for trainings a training type, and a
// base material group, or for plastics one or more form-and-material
// postfixes (ZK 111 1.1, ZP 111 - 2 1.1, ZK 11 P1; S2).

#include "core/base/METypes.h"
#include "examrules/UMEWeldersExam.h"

#include <array>

// One form-and-material postfix of a plastics designation. A slot is free
// when both values are Null.
struct TMEBaseExamPlasticPostfix
{
    QVariant Form;
    QVariant BaseMat;

    bool IsFree() const { return Form.isNull() && BaseMat.isNull(); }
};

class TMEWeldersBaseExam : public TMEWeldersExam
{
public:
    static constexpr int cPlasticPostfixSlots = 11;

    explicit TMEWeldersBaseExam(QObject *AOwner = nullptr);

    const QVariant &BaseExamPrefix() const { return FBaseExamPrefix; }
    void SetBaseExamPrefix(const QVariant &AValue) { SetValue(AValue, FBaseExamPrefix); }
    const QVariant &Method1() const { return FMethod1; }
    void SetMethod1(const QVariant &AValue) { SetValue(AValue, FMethod1); }
    const QVariant &Method2() const { return FMethod2; }
    void SetMethod2(const QVariant &AValue) { SetValue(AValue, FMethod2); }
    const QVariant &Rider() const { return FRider; }
    void SetRider(const QVariant &AValue) { SetValue(AValue, FRider); }
    const QVariant &Form() const { return FForm; }
    void SetForm(const QVariant &AValue) { SetValue(AValue, FForm); }
    const QVariant &BaseMat() const { return FBaseMat; }
    void SetBaseMat(const QVariant &AValue) { SetValue(AValue, FBaseMat); }
    bool UseSpaces() const { return FUseSpaces; }
    void SetUseSpaces(bool AValue) { FUseSpaces = AValue; }

    TTypZkousky BaseExamType() const;
    bool IsPlasticExam() const;
    bool IsBrazingExam() const;
    bool IsSolderingExam() const;
    bool IsOldExamFormat();
    int PlasticPostfixCount() const;
    const TMEBaseExamPlasticPostfix &PlasticPostfix(int AIndex) const { return FPlasticPostFixes.at(size_t(AIndex)); }

    // Stores the postfix in the first free slot and answers its index, or
    // -1 when all slots are used. Slot 0 also sets Form and BaseMat.
    int AddPlasticPostfix(const TMEBaseExamPlasticPostfix &APostfix);
    int AddPlasticPostfix(const QVariant &ABaseMat, const QVariant &AForm);
    bool IsBaseMatValidForBaseExam() const;

    QVariant GetMethod() const override { return FMethod1; }
    QVariant GetSafetyNorm() const override;
    // The composed designation, or "" when the fields do not validate.
    QString GetZkouska() override;
    void Clear() override;
    void LoadFromString(const QString &AValue) override;
    void Validate() const override;

    static bool GetMetalBaseMatIsOld(const QString &ABaseMat);
    static bool GetMetalBaseMatIsValidForBaseExam(const QString &ABaseMat);
    static bool GetMethodIsValidForBaseExamMetal(const QVariant &AMethod);
    static bool GetMethodIsValidForBaseExamPlastic(const QVariant &AMethod);
    static bool GetMethodIsValidForBaseExam(bool APlasticExam, const QVariant &AMethod);
    static bool GetPlasticBaseMatIsValidForBaseExam(const QString &AForm, const QString &ABaseMat);

protected:
    void DoLoadFromDB(const IMEDataRow &ADB) override;

private:
    QString Compose();

    QVariant FBaseExamPrefix;
    QVariant FMethod1;
    QVariant FMethod2;
    QVariant FRider;
    QVariant FForm;
    QVariant FBaseMat;
    std::array<TMEBaseExamPlasticPostfix, cPlasticPostfixSlots> FPlasticPostFixes;
    bool FUseSpaces = false;
};

// Allowed uses of a designation in CheckBaseExamDesignation.
namespace MEBaseExamFlags {
constexpr int cAllowBasicExam = 1; // "ZK"
constexpr int cAllowTraining = 2;  // "ZP"
} // namespace MEBaseExamFlags

// Vets a designation typed by the user: 0 acceptable, 1 acceptable with the
// warnings in AMsg (one a line), 2 not acceptable with the reason in AMsg.
int CheckBaseExamDesignation(const QString &AZkouska, int AFlags, QString &AMsg);

// The question put to the user about a designation that did not pass the
// check (AMsg: the reasons, on the lines after the question).
QString BaseExamReenterQuestion(const QString &AZkouska, const QString &AMsg);

// The check of a designation control: when the designation does not pass
// CheckBaseExamDesignation, asks (through the question interface) whether
// to enter it again. Answers false when the user wants to: the form then
// puts the user back on the control and stops the save silently; true when
// the designation is accepted.
bool ValidateBaseExamControl(const QString &AZkouska, int AFlags);
