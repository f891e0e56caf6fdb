#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Small line icons drawn in code, so every icon has one look and any colour.
enum class IconKind {
    Info, ImportantLabel, Tips, Back, Eye, EyeOff, Phone, Sms, Person, Login, Logout,
    Thermometer, Table, Compare, LineChart, BarChart, Book, Article, Code, DataSet, Auto, Assessment,
    Edit, Delete, Add, Calendar, CurrencyExchange, Label, Yen, DoubleArrow, Search,
    Save, NewLabel, RemoveCircle, Refresh, Clear, Remove, Close, Error
};

QPixmap iconPixmap(IconKind kind, int size, const QColor &color);
QIcon icon(IconKind kind, int size, const QColor &color);
