#ifndef FOLDERPANEL_H
#define FOLDERPANEL_H

#include <QDockWidget>
#include <QString>

class QFileSystemModel;
class QSettings;
class QToolButton;
class QTreeView;

// 文件夹: the folder of the active document (or one chosen) as a tree at
// the window's left; a double click on a file opens it. Whether it is shown
// and its width are kept in the settings.
class FolderPanel : public QDockWidget
{
    Q_OBJECT

public:
    FolderPanel(QSettings &settings, QWidget *parent = nullptr);

    // The active document's file: the tree shows its folder with the file
    // selected, unless a folder was chosen ("跟随文档" off).
    void follow(const QString &filePath);
    // Shows `folder`; following the documents stops.
    void chooseFolder(const QString &folder);
    QString folder() const { return shown; }
    bool followsDocuments() const;
    QTreeView *tree() const { return view; }

    // Shown or hidden by the user: kept for the next start.
    void setShownByUser(bool on);
    // The width stored, once the window has laid the panel out at it.
    void restoreWidth();

signals:
    void fileActivated(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showFolder(const QString &folder, const QString &selected = QString());

    QSettings &settings;
    QFileSystemModel *model;
    QTreeView *view;
    QToolButton *followButton;
    QString shown;
    QString lastFile;
    // The width is kept only once the stored one was put back: the window's
    // first layout would otherwise store its own.
    bool widthRestored = false;
};

#endif
