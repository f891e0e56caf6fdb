/*
 * Maps a returns chart onto the JSON names that clients read.
 */
#include "domain/chart_json.h"

nlohmann::json chartJson(const ReturnsChart& chart) {
    nlohmann::json stats = nlohmann::json::array();
    for (const SeriesStats& row : chart.stats) {
        // nlohmann::json turns a braced list into an object when every element is a pair starting
        // with a string.
        stats.push_back({{"name", row.name}, {"Total", row.total}, {"AnnRet", row.annRet}, {"MaxDD", row.maxDD},
                         {"AnnVol", row.annVol}, {"Calmar", row.calmar}});
    }
    return {{"chart_data",
             {{"huice_dates", chart.dates}, {"huice_values", {{"columns", chart.columns}, {"data", chart.rows}}}}},
            {"huice_stat", std::move(stats)}};
}
