#pragma once

#include "windows/EditorContext.h"

#include <QSize>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class DesktopDetail;
class DesktopSidebar;
class QStackedWidget;

// The layout editor: the desktops on the left, the selected desktop on the right. It holds
// only what is selected; everything else is read from and written to the store.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    // The application keeps the window, and its frame, under this key.
    static inline const QString key = QStringLiteral("editor");
    static inline const QString title = QStringLiteral("Tovali Layout");
    static constexpr QSize contentSize{860, 560};
    static constexpr QSize minimumContentSize{760, 460};

    explicit EditorWindow(EditorContext context, QWidget *parent = nullptr);
    ~EditorWindow() override;

    std::optional<QUuid> selection() const { return m_selection; }
    // The desktop shown when the editor opens (see initialSelection).
    void selectInitialDesktop();
    // Appends a desktop named after its number and selects it.
    void addDesktop();
    // Removes the selected desktop from the layout (the system's desktop stays) and selects
    // its neighbour.
    void removeSelectedDesktop();

protected:
    void showEvent(QShowEvent *event) override;
    // Return and Enter that no field took trigger Restore, the default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void select(const std::optional<QUuid> &id);
    // The selected desktop's page, or "Pick a desktop" when there is none.
    void showSelection();
    void dropDetail();

    std::unique_ptr<Choosers> m_ownChoosers;
    EditorContext m_context;
    DesktopSidebar *m_sidebar;
    QStackedWidget *m_content;
    QWidget *m_pickDesktop;
    DesktopDetail *m_detail = nullptr;
    std::optional<QUuid> m_selection;
};
