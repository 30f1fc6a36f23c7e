/*
 * Stores the texts and signals without comparing, so assigning an equal value notifies too.
 */
#include "app/HUDModel.h"

void HUDModel::setTitle(const QString &title)
{
    m_title = title;
    emit titleChanged();
}

void HUDModel::setSubtitle(const std::optional<QString> &subtitle)
{
    m_subtitle = subtitle;
    emit subtitleChanged();
}
