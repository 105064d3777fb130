/*
 * Holds the report's script and the names it sees during one pass. BeginRun starts a pass with an
 * empty set of names, the run adds its own, Compile turns the text into a program, and RunMain,
 * CallEvent and Evaluate then use it. Script errors leave as template errors with a place in the
 * template.
 */
#include "platform/report/ReportScript.h"

namespace report {

ReportScript::ReportScript() : FRunNames(&ReportScriptClasses()), FScript(&FRunNames)
{
    BeginRun();
}

std::shared_ptr<ScriptValue> ReportScript::AddSystemVariable(const QString &AName)
{
    FRunNames.AddVariable(AName, QStringLiteral("Integer"), ScriptValue(0));
    // The shared cell lets the value be changed later without looking the name up again.
    return FRunNames.FindOwn(AName.toLower())->cell;
}

void ReportScript::BeginRun()
{
    // The compiled program refers to the last run's names: it goes first.
    FScript.SetText(FTemplate ? FTemplate->ScriptText : QString());
    FRunNames.ClearRegistrations();
    FHasProgram = false;
    FPage = AddSystemVariable(QStringLiteral("Page"));
    FTotalPages = AddSystemVariable(QStringLiteral("TotalPages"));
    FLine = AddSystemVariable(QStringLiteral("Line"));
}

SourcePos ReportScript::ScriptPosition(const EScriptError &AError) const
{
    if (!FTemplate || !AError.HasPosition())
        return {};
    const SourcePos start = FTemplate->ScriptPos;
    return {start.Line + AError.Line() - 1, AError.Line() == 1 ? start.Column + AError.Column() - 1 : AError.Column()};
}

void ReportScript::Compile()
{
    // A blank script is no error: FHasProgram stays false, RunMain does nothing, and CallEvent
    // fails only for an event that names a procedure.
    if (FScript.Text().trimmed().isEmpty())
        return;
    try {
        FScript.Compile();
        FHasProgram = true;
    } catch (const EScriptError &e) {
        throw TemplateError(FileName(), QStringLiteral("Script"), ScriptPosition(e), e.Message());
    }
}

void ReportScript::RunMain()
{
    if (!FHasProgram)
        return;
    try {
        FScript.Run();
    } catch (const EScriptAborted &) {
        // An abort passes through unchanged, so that it is not reported as an error in the
        // template.
        throw;
    } catch (const EScriptError &e) {
        throw TemplateError(FileName(), QStringLiteral("Script"), ScriptPosition(e), e.Message());
    }
}

void ReportScript::CallEvent(const QString &AProc, const ScriptValue &ASender, const QString &AObject, const QString &AEvent)
{
    if (AProc.isEmpty())
        return;
    const QString where = QStringLiteral("%1, událost %2").arg(AObject, AEvent);
    if (!FHasProgram)
        throw TemplateError(FileName(), where, {}, QStringLiteral("Sestava nemá skript s procedurou %1").arg(AProc));
    try {
        FScript.CallFunction(AProc, {ASender});
    } catch (const EScriptAborted &) {
        throw;
    } catch (const EScriptError &e) {
        throw TemplateError(FileName(), where, ScriptPosition(e), e.Message());
    }
}

ScriptValue ReportScript::Evaluate(const QString &AExpression, const QString &AObject, SourcePos APos)
{
    try {
        return FScript.Evaluate(AExpression);
    } catch (const EScriptAborted &) {
        throw;
    } catch (const EScriptError &e) {
        // The position is where the expression stands in the template; its text is cut to 200
        // characters to keep the message short.
        throw TemplateError(FileName(), AObject, APos, QStringLiteral("%1 (výraz %2)").arg(e.Message(), AExpression.trimmed().left(200)));
    }
}

} // namespace report
