// Answers the next file dialog of the toolkit for a test: chooses the given files, or cancels.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>

#include "tests/support/WindowTesting.h"

namespace ui_testing {

// Answers the next file dialog once it is shown: chooses the files, or cancels when there are none. A dialog that
// does not come up, or does not end once answered, within two minutes (a busy machine is slow to list a folder) is
// cancelled wherever it is, so the test fails instead of waiting for a person.
struct DialogAnswer {
    explicit DialogAnswer(QStringList files) : m_files(std::move(files)) {
        m_timer.setInterval(10);
        m_deadline.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = testing_support::ShownDialog<QFileDialog>();
            if (m_deadline.hasExpired(120000)) {
                m_timer.stop();
                if (!m_seen) {
                    ADD_FAILURE() << "no file dialog of the toolkit came up";
                } else if (dialog) {
                    ADD_FAILURE() << "the dialog did not end when answered";
                }
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* any = qobject_cast<QDialog*>(w); any && any->isVisible())
                        any->reject();
                }
                return;
            }
            if (!dialog || m_answered)
                return;
            if (!m_seen) {
                m_seen = true;
                m_builtIn = dialog->testOption(QFileDialog::DontUseNativeDialog);
                m_openedIn = dialog->directory().absolutePath();
                if (m_files.isEmpty()) {
                    m_answered = true;
                    dialog->reject();
                    return;
                }
                dialog->setDirectory(QFileInfo(m_files.front()).absolutePath());
            }
            // The dialog lists a folder in the background and completes typed names from that list: the names are
            // typed into the name field once the folder is listed, as a person would. (Selecting them through the
            // dialog leaves the field alone while it has the focus, which it may have by then or not.)
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            const QString folder = QFileInfo(m_files.front()).absolutePath();
            if (!nameField || (model && model->rowCount(model->index(folder)) < m_files.size()))
                return;
            m_answered = true;
            QStringList quoted;
            for (const QString& f : m_files)
                quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
            nameField->setText(quoted.join(QLatin1Char(' ')));
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        m_timer.start();
    }
    QStringList m_files;
    QTimer m_timer;
    QElapsedTimer m_deadline;
    bool m_seen = false;
    bool m_answered = false;
    bool m_builtIn = false;
    QString m_openedIn;  // the folder the dialog showed when it came up
};

}  // namespace ui_testing
