#include "ui/dialogs/SaveFileChooser.h"

#include "base/AppContext.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace {

// The chooser in force, when a test put one in; set-up, so it is carried into new contexts.
struct ChooserInForce {
    SaveFileChooser chooser;

    static std::shared_ptr<ChooserInForce> carriedFrom(const ChooserInForce &from)
    {
        return std::make_shared<ChooserInForce>(from);
    }
};

void openSystemDialog(QWidget *parent, const SaveFileRequest &request, SaveFileChosen chosen)
{
    QWidget *window = parent ? parent->window() : nullptr;
    auto *dialog =
        new QFileDialog(window, request.title, QDir(request.directory).filePath(request.fileName), request.nameFilter);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(request.defaultSuffix);
    // The labels of the dialog drawn by Qt (a system's own dialog speaks its system's language).
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen(files.first());
        else
            chosen(std::nullopt);
    });
    // open(), not exec(): the dialog answers through `finished`, the interface goes on.
    dialog->open();
}

} // namespace

void chooseSaveFile(QWidget *parent, const SaveFileRequest &request, SaveFileChosen chosen)
{
    const SaveFileChooser chooser = AppContext::current().part<ChooserInForce>().chooser;
    if (chooser)
        chooser(parent, request, std::move(chosen));
    else
        openSystemDialog(parent, request, std::move(chosen));
}

void setSaveFileChooser(SaveFileChooser chooser)
{
    AppContext::current().part<ChooserInForce>().chooser = std::move(chooser);
}
