#pragma once
// Required-value validators of the edit dialogs and the list that runs
// them and marks the controls that failed.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// When a validator takes part in validation.
enum TMValidateWhen { vwAllways, vwEnabled, vwVisible, vwEnableAndVisible };

// The value of the database field bound to a data-aware control; nullopt
// when the control has no binding, the binding no data set, or the data set
// no such field. The form layer that binds controls to fields supplies it.
using TMFieldLookup = std::function<std::optional<QVariant>(const QWidget *AControl)>;

class TMBaseValidator
{
public:
    TMBaseValidator() = default;
    virtual ~TMBaseValidator() = default;
    TMBaseValidator(const TMBaseValidator &) = delete;
    TMBaseValidator &operator=(const TMBaseValidator &) = delete;

    QWidget *ControlToValidate() const { return FControl; }
    void SetControlToValidate(QWidget *AControl) { FControl = AControl; }
    QByteArray PropertyToValidate() const { return FPropertyToValidate; }
    void SetPropertyToValidate(const QByteArray &AName) { FPropertyToValidate = AName; }
    QString ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(const QString &AMessage) { FErrorMessage = AMessage; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    TMValidateWhen ValidateWhen() const { return FValidateWhen; }
    void SetValidateWhen(TMValidateWhen AValue) { FValidateWhen = AValue; }
    bool Valid() const { return FValid; }

    // Sets Valid; never raises.
    virtual void Validate() = 0;

protected:
    // Whether the control takes part under ValidateWhen.
    bool TakesPart() const;
    void SetValid(bool AValue) { FValid = AValue; }

private:
    QPointer<QWidget> FControl;
    QByteArray FPropertyToValidate;
    QString FErrorMessage;
    bool FEnabled = true;
    bool FValid = true;
    TMValidateWhen FValidateWhen = vwAllways;
};

// The value of a named property of any control.
class TMRequiredTextValidator : public TMBaseValidator
{
public:
    void Validate() override;
};

// Validators of the field bound to a data-aware control.
class TMDataAwareValidatorBase : public TMBaseValidator
{
public:
    void SetFieldLookup(TMFieldLookup ALookup) { FLookup = std::move(ALookup); }

protected:
    std::optional<QVariant> FieldValue() const;

private:
    TMFieldLookup FLookup;
};

// Valid when the field is not null.
class TJvDataAwareValidator : public TMDataAwareValidatorBase
{
public:
    void Validate() override;
};

// Valid when the field is not null and its text is not blank.
class TcxDataAwareValidator : public TMDataAwareValidatorBase
{
public:
    void Validate() override;
};

// The edit value of an editor (PropertyToValidate, or else the control's
// user property: the text of a line edit, the current text of a combo box,
// the date of a date edit...): null is invalid, a text must not be blank.
class TcxCustomEditValidator : public TMBaseValidator
{
public:
    void Validate() override;
};

// The kinds a form may create by name.
struct TMValidatorKind
{
    QString DisplayName;
    std::function<std::unique_ptr<TMBaseValidator>()> Create;
};
const QList<TMValidatorKind> &MValidatorKinds();

// The validators of one form.
class TMValidators
{
public:
    template <typename V>
    V *Add(std::unique_ptr<V> AValidator)
    {
        V *v = AValidator.get();
        FItems.push_back(std::move(AValidator));
        return v;
    }

    // Runs every enabled validator, marks the controls (dynamic property
    // "invalid") and answers whether all are valid.
    bool Validate();
    // The same for the validators of one control.
    bool ValidateControl(QWidget *AControl);
    // The first validator found invalid by the last run, or nullptr.
    TMBaseValidator *FirstInvalid() const;
    // The first validator of the control, or nullptr.
    TMBaseValidator *FirstFor(const QWidget *AControl) const;
    // Frees every validator of the control (the last first); answers how
    // many there were.
    int RemoveFor(const QWidget *AControl);
    // Frees one validator.
    void Remove(const TMBaseValidator *AValidator);
    // Takes the failure marks off every control.
    void ClearMarks();

private:
    bool Run(QWidget *AOnly);
    std::vector<std::unique_ptr<TMBaseValidator>> FItems;
};
