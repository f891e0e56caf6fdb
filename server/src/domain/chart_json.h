#pragma once

#include "domain/returns.h"

#include <nlohmann/json.hpp>

// A returns chart as every performance reply sends it: chart_data {huice_dates, huice_values
// {columns, data}} and huice_stat, one row of Total, AnnRet, MaxDD, AnnVol and Calmar per column.
nlohmann::json chartJson(const ReturnsChart& chart);
