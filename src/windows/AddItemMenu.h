#pragma once

#include "windows/EditorRules.h"

#include <functional>

class QToolButton;
class QWidget;

// The "Add Item" button and its menu of the four kinds of new item.
QToolButton *makeAddItemButton(const std::function<void(NewItem)> &add, QWidget *parent = nullptr);
