/*
 * Builds the table of securities in code. Small makers, one per sort of security, turn an id, a
 * name and a price into a CatalogueEntry and fill in the kind and labels that go with it. The add
 * functions call them for hand-written lists and for two sets of invented names, appending to one
 * shared vector. builtInCatalogue runs the add functions in turn, and their order carries through
 * to search results. Ids have the form prefix, dot, code; the prefix keeps equal codes of
 * different markets apart.
 */
#include "core/catalogue_data.h"

#include <array>
#include <string>

namespace {

// Cuts at the first dot, so "100.HSI" gives "HSI". An id without a dot comes back whole, because
// npos + 1 wraps round to 0.
std::string codeOf(const std::string& quoteId) {
    return quoteId.substr(quoteId.find('.') + 1);
}

// The base maker for indices; sector() goes through it too. The asset class defaults to the broad
// market, so only the currency and bond indices have to name theirs.
CatalogueEntry index(const std::string& quoteId, const std::string& name, double level,
                     AssetClass assetClass = AssetClass::BroadEquity) {
    // The braces fill the fields of CatalogueEntry by position. Five of them are strings, so
    // reordering those in the struct would still compile here and in the other makers, and quietly
    // put values in the wrong fields.
    return {quoteId, codeOf(quoteId), name, InstrumentKind::Index, "Index", "指数", level, assetClass};
}

// Sector, theme and small-cap indices, which swing more than the broad market.
CatalogueEntry sector(const std::string& quoteId, const std::string& name, double level) {
    return index(quoteId, name, level, AssetClass::SectorEquity);
}

// Kind and asset class are separate arguments without defaults because they do not follow from
// each other: the A50 contract below is of kind Commodity yet moves as BroadEquity.
CatalogueEntry future(const std::string& quoteId, const std::string& name, InstrumentKind kind, double level,
                      AssetClass assetClass) {
    return {quoteId, codeOf(quoteId), name, kind, "UniversalFutures", "期货", level, assetClass};
}

// Without a level the entry keeps 0, which leaves the price to be chosen from the id; the invented
// companies rely on this. The asset class is left empty as well, so a share takes the usual one of
// its kind.
CatalogueEntry aShare(const std::string& quoteId, const std::string& name, double level = 0) {
    const std::string code = codeOf(quoteId);
    // This test has to come before the one on the market prefix: the "688" ids listed here also
    // start with "1.", and would otherwise be labelled as ordinary Shanghai shares.
    if (code.starts_with("688")) {
        // The STAR market's shares carry their own class.
        return {quoteId, code, name, InstrumentKind::Share, "23", "科创板", level};
    }
    // The prefix alone picks the label: "1.600519" becomes 沪A, and "0.300750" becomes 深A, as does
    // an id with any prefix other than "1.".
    return {quoteId, code, name, InstrumentKind::Share, "AStock", quoteId.starts_with("1.") ? "沪A" : "深A", level};
}

// Takes the bare code, since one prefix serves the whole market: "00700" becomes the id
// "116.00700". Codes are passed as text because their leading zeros are part of the id.
CatalogueEntry hkShare(const std::string& code, const std::string& name, double level) {
    return {"116." + code, code, name, InstrumentKind::Share, "HK", "港股", level};
}

// Takes the full id, unlike hkShare, because the US shares are spread over two prefixes, 105 and
// 106, and the ticker does not tell which one applies.
CatalogueEntry usShare(const std::string& quoteId, const std::string& name, double level) {
    return {quoteId, codeOf(quoteId), name, InstrumentKind::Share, "UsStock", "美股", level};
}

// `follows` is the asset class of what the fund holds, not of the fund itself: the gold ETF passes
// Gold and the treasury ETFs pass Bond, while the broad index trackers leave the default.
CatalogueEntry etf(const std::string& quoteId, const std::string& name, double level,
                   AssetClass follows = AssetClass::BroadEquity) {
    return {quoteId, codeOf(quoteId), name, InstrumentKind::Etf, "Fund", "基金", level, follows};
}

CatalogueEntry sectorEtf(const std::string& quoteId, const std::string& name, double level) {
    return etf(quoteId, name, level, AssetClass::SectorEquity);
}

// Levels are rough starting prices on each instrument's own scale, so 104 for the dollar index and
// 128000 for the Brazilian one are both in order. The choice between index() and sector() decides
// the asset class, so moving a line from one to the other changes its class and nothing else.
void addIndicesAndFutures(std::vector<CatalogueEntry>& out) {
    out.insert(out.end(), {
        index("1.000001", "上证指数", 3150), index("0.399001", "深证成指", 9900),
        index("1.000300", "沪深300", 3750), sector("0.399006", "创业板指", 1950),
        index("2.930050", "中证A50", 1350), sector("1.000905", "中证500", 5600),
        sector("0.399303", "国证2000", 7400), sector("1.000688", "科创50", 880),
        sector("0.399296", "创成长", 1450), sector("1.000698", "科创100", 960),
        index("1.000922", "中证红利", 5500), sector("1.000932", "中证消费", 16500),
        sector("1.000991", "全指医药", 9200), sector("1.000993", "全指信息", 5300),
        sector("0.980017", "国证芯片", 1250), sector("0.399808", "中证新能", 2300),
        sector("0.399967", "中证军工", 10500), sector("0.899050", "北证50", 1050),
        sector("0.399812", "养老产业", 7000), sector("124.HSTECH", "恒生科技指数", 4300),
        index("100.HSI", "恒生指数", 19500), index("100.NDX", "纳斯达克100", 19800),
        index("100.SPX", "标普500", 5600), index("100.SENSEX", "印度孟买SENSEX", 79000),
        index("100.VNINDEX", "越南胡志明", 1260), index("100.N225", "日经225", 38500),
        index("100.KS11", "韩国KOSPI", 2650), index("100.BVSP", "巴西IBOVESPA", 128000),
        index("100.GDAXI", "德国DAX30", 18600), index("100.UDI", "美元指数", 104, AssetClass::Currency),
        index("100.DJIA", "道琼斯", 40500), index("100.FTSE", "英国富时100", 8200),
        index("100.FCHI", "法国CAC40", 7500), index("1.000016", "上证50", 2550),
        index("1.000010", "上证180", 8600), index("1.000903", "中证100", 3600),
        index("1.000906", "中证800", 4000), sector("1.000852", "中证1000", 5900),
        index("1.000985", "中证全指", 5000), sector("0.399005", "中小100", 6200),
        index("0.399330", "深证100", 4500), sector("0.399673", "创业板50", 1900),
        sector("0.399975", "证券公司", 850), sector("0.399986", "中证银行", 6700),
        sector("0.399997", "中证白酒", 10500), sector("0.399989", "中证医疗", 7800),
        sector("1.000827", "中证环保", 1500), sector("1.000933", "中证医药", 8800),
        index("1.000012", "国债指数", 215, AssetClass::Bond), index("1.000013", "企债指数", 290, AssetClass::Bond),
        index("2.H11001", "中证全债", 250, AssetClass::Bond), index("1.000015", "红利指数", 3300),
        sector("1.000018", "180金融", 5000), sector("1.000037", "上证医药", 7000),
        sector("1.000819", "有色金属", 5500), sector("1.000928", "中证能源", 2600),
        sector("1.000934", "中证金融", 4800), sector("1.000935", "中证信息", 5500),
        sector("1.000936", "中证电信", 2300), sector("0.399971", "中证传媒", 1400),
        sector("0.399987", "中证酒", 18000), sector("0.399998", "中证煤炭", 2300),
        sector("0.399396", "国证食品", 13000), sector("0.399441", "国证生物医药", 7000),
        sector("2.930721", "CS智汽车", 2400), sector("2.931079", "5G通信", 1400),
    });
    // The two currency pairs are written out field by field because future() would label them
    // "UniversalFutures"; they need the Fx kind and the "Forex" labels. Their code is therefore
    // typed by hand and has to match the part of the id after the dot.
    out.insert(out.end(), {
        future("220.TM", "十年国债主连", InstrumentKind::BondFuture, 106, AssetClass::Bond),
        future("101.GC00Y", "COMEX黄金", InstrumentKind::Commodity, 2350, AssetClass::Gold),
        future("102.CL00Y", "NYMEX原油", InstrumentKind::Commodity, 78, AssetClass::Commodity),
        future("103.TY00Y", "10年期美国国债", InstrumentKind::BondFuture, 110, AssetClass::Bond),
        future("104.CN00Y", "A50期指当月连续", InstrumentKind::Commodity, 12500, AssetClass::BroadEquity),
        {"133.USDCNH", "USDCNH", "美元兑离岸人民币", InstrumentKind::Fx, "Forex", "外汇", 7.2, AssetClass::Currency},
        {"133.HKDCNH", "HKDCNH", "港币兑离岸人民币", InstrumentKind::Fx, "Forex", "外汇", 0.92, AssetClass::Currency},
    });
}

// Names and codes may repeat across the catalogue, and only the full id tells the entries apart.
// "0.000001" is a bank here while "1.000001" is the Shanghai index, and 工商银行 appears again among
// the Hong Kong shares.
void addWellKnownAShares(std::vector<CatalogueEntry>& out) {
    out.insert(out.end(), {
        aShare("1.600519", "贵州茅台", 1650), aShare("1.601318", "中国平安", 45),
        aShare("1.600036", "招商银行", 34), aShare("1.601398", "工商银行", 5.8),
        aShare("0.000858", "五粮液", 140), aShare("0.300750", "宁德时代", 190),
        aShare("0.002594", "比亚迪", 240), aShare("0.000333", "美的集团", 65),
        aShare("0.000651", "格力电器", 40), aShare("1.601012", "隆基绿能", 18),
        aShare("1.600030", "中信证券", 21), aShare("0.000002", "万科A", 8),
        aShare("0.000001", "平安银行", 10.5), aShare("1.600900", "长江电力", 28),
        aShare("1.601857", "中国石油", 8.5), aShare("1.601088", "中国神华", 40),
        aShare("1.603288", "海天味业", 38), aShare("1.600276", "恒瑞医药", 45),
        aShare("0.300760", "迈瑞医疗", 280), aShare("1.601988", "中国银行", 4.6),
        aShare("1.600028", "中国石化", 6.2), aShare("1.601166", "兴业银行", 17),
        aShare("0.000725", "京东方A", 4.2), aShare("0.002415", "海康威视", 31),
        aShare("1.600887", "伊利股份", 27), aShare("1.688981", "中芯国际", 48),
        aShare("1.688111", "金山办公", 260), aShare("1.688008", "澜起科技", 60),
        aShare("1.688012", "中微公司", 150), aShare("1.688256", "寒武纪", 220),
        aShare("1.688041", "海光信息", 75), aShare("1.688036", "传音控股", 95),
        aShare("1.688396", "华润微", 42), aShare("1.688169", "石头科技", 300),
    });
}

// Invented companies, so that searches by a common word ("科技", "医药") find many shares of
// every board. Codes come from ranges the well-known names above do not use.
void addInventedAShares(std::vector<CatalogueEntry>& out) {
    static const std::array<const char*, 10> prefixes = {"岚溪", "澄湖", "启明", "远帆", "青禾",
                                                          "松石", "华辰", "金屿", "云栖", "北辰"};
    static const std::array<const char*, 9> trades = {"科技", "医药", "电子", "新材", "能源",
                                                       "食品", "智能", "化工", "装备"};
    // Each entry is an id without its last two digits. The loop below appends exactly two, which
    // makes a six-digit code.
    static const std::array<const char*, 4> boards = {"1.6037", "0.0028", "0.3013", "1.6887"};
    int serial = 0;
    // Ten prefixes times nine trades give 90 companies. As there are nine trades and four boards,
    // a trade moves one board on with each new prefix, so every trade word turns up on all four
    // boards.
    for (const char* prefix : prefixes) {
        for (const char* trade : trades) {
            const std::string board = boards[static_cast<std::size_t>(serial) % boards.size()];
            // Runs from 10 to 99, so it has two digits throughout and never repeats, which keeps
            // the ids unique. Serial 0 gives "1.603710" and serial 89 gives "0.002899". A longer
            // list of prefixes or trades would reach 100 and produce seven-digit codes.
            const int number = 10 + serial;
            // aShare sorts the board out again from the finished id: serial 3 gives "1.688713",
            // which starts with "688" after the dot and so gets the STAR market's labels.
            out.push_back(aShare(board + std::to_string(number), std::string(prefix) + trade));
            ++serial;
        }
    }
}

// Several companies are also listed as A shares, some under the same name. As this function runs
// after the A-share ones, a search by such a name shows the mainland listing first.
void addForeignShares(std::vector<CatalogueEntry>& out) {
    out.insert(out.end(), {
        hkShare("00700", "腾讯控股", 380), hkShare("09988", "阿里巴巴-W", 80),
        hkShare("03690", "美团-W", 120), hkShare("01810", "小米集团-W", 17),
        hkShare("00005", "汇丰控股", 65), hkShare("01299", "友邦保险", 58),
        hkShare("00388", "香港交易所", 250), hkShare("00941", "中国移动", 72),
        hkShare("00939", "建设银行", 5.6), hkShare("01398", "工商银行", 4.4),
        hkShare("01211", "比亚迪股份", 230), hkShare("09618", "京东集团-SW", 120),
        hkShare("09999", "网易-S", 140), hkShare("09888", "百度集团-SW", 85),
        hkShare("01024", "快手-W", 50), hkShare("00883", "中国海洋石油", 19),
        hkShare("02318", "中国平安", 38), hkShare("00001", "长和", 40),
        hkShare("00002", "中电控股", 62), hkShare("00003", "香港中华煤气", 6),
        hkShare("00016", "新鸿基地产", 80), hkShare("00011", "恒生银行", 95),
        hkShare("02331", "李宁", 18), hkShare("02020", "安踏体育", 80),
        hkShare("02382", "舜宇光学科技", 50), hkShare("01088", "中国神华", 33),
        hkShare("03968", "招商银行", 33), hkShare("09633", "农夫山泉", 40),
        hkShare("06862", "海底捞", 14), hkShare("02269", "药明生物", 13),
        hkShare("02015", "理想汽车-W", 80), hkShare("09866", "蔚来-SW", 35),
        hkShare("09868", "小鹏汽车-W", 40), hkShare("00992", "联想集团", 9),
        hkShare("00981", "中芯国际", 18), hkShare("00291", "华润啤酒", 28),
    });
    out.insert(out.end(), {
        usShare("105.AAPL", "苹果", 210), usShare("105.MSFT", "微软", 420),
        usShare("105.NVDA", "英伟达", 120), usShare("105.GOOGL", "谷歌-A", 170),
        usShare("105.AMZN", "亚马逊", 185), usShare("105.META", "Meta Platforms", 500),
        usShare("105.TSLA", "特斯拉", 220), usShare("105.NFLX", "奈飞", 650),
        usShare("105.INTC", "英特尔", 30), usShare("105.AMD", "超威半导体", 150),
        usShare("105.QCOM", "高通", 180), usShare("105.AVGO", "博通", 160),
        usShare("105.PDD", "拼多多", 130), usShare("105.JD", "京东", 30),
        usShare("105.BIDU", "百度", 95), usShare("105.NTES", "网易", 90),
        usShare("105.LI", "理想汽车", 22), usShare("105.SBUX", "星巴克", 80),
        usShare("105.PEP", "百事可乐", 165), usShare("106.BABA", "阿里巴巴", 80),
        usShare("106.KO", "可口可乐", 63), usShare("106.JNJ", "强生", 155),
        usShare("106.JPM", "摩根大通", 200), usShare("106.WMT", "沃尔玛", 68),
        usShare("106.NKE", "耐克", 80), usShare("106.DIS", "迪士尼", 95),
        usShare("106.MCD", "麦当劳", 260), usShare("106.BA", "波音", 180),
        usShare("106.IBM", "IBM", 180), usShare("106.ORCL", "甲骨文", 140),
        usShare("106.NIO", "蔚来", 5), usShare("106.XPEV", "小鹏汽车", 9),
        usShare("106.TSM", "台积电", 170), usShare("106.PFE", "辉瑞", 29),
        usShare("106.XOM", "埃克森美孚", 115), usShare("106.CVX", "雪佛龙", 155),
        usShare("106.BAC", "美国银行", 40), usShare("106.GS", "高盛", 470),
        usShare("106.V", "Visa", 270), usShare("106.MA", "万事达", 450),
    });
}

// Exchange-traded funds come first with hand-set prices, then the invented over-the-counter funds,
// which have none.
void addFunds(std::vector<CatalogueEntry>& out) {
    out.insert(out.end(), {
        etf("1.510300", "沪深300ETF", 3.8), etf("1.510050", "上证50ETF", 2.6),
        sectorEtf("1.510500", "中证500ETF", 5.6), sectorEtf("1.588000", "科创50ETF", 0.9),
        sectorEtf("0.159915", "创业板ETF", 1.9), sectorEtf("1.512880", "证券ETF", 0.85),
        sectorEtf("1.512480", "半导体ETF", 1.0), etf("0.159919", "沪深300ETF嘉实", 3.9),
        etf("1.518880", "黄金ETF", 5.4, AssetClass::Gold), sectorEtf("1.513050", "中概互联网ETF", 1.1),
        etf("1.513100", "纳指ETF", 1.5), etf("1.513500", "标普500ETF", 1.7),
        etf("0.159920", "恒生ETF", 1.3), sectorEtf("1.513180", "恒生科技指数ETF", 0.6),
        etf("1.515080", "中证红利ETF", 1.6), etf("1.510880", "红利ETF", 3.1),
        sectorEtf("1.512690", "酒ETF", 0.7), sectorEtf("1.512170", "医疗ETF", 0.4),
        sectorEtf("1.515030", "新能源车ETF", 1.2), sectorEtf("1.515790", "光伏ETF", 0.8),
        sectorEtf("1.512660", "军工ETF", 1.0), sectorEtf("1.512000", "券商ETF", 0.9),
        sectorEtf("1.512800", "银行ETF", 1.2), etf("1.511010", "国债ETF", 130, AssetClass::Bond),
        etf("1.511260", "十年国债ETF", 118, AssetClass::Bond), sectorEtf("0.159949", "创业板50ETF", 0.95),
        sectorEtf("0.159995", "芯片ETF", 1.0), etf("0.159941", "纳指ETF广发", 1.2),
        sectorEtf("1.560010", "中证1000ETF", 2.1), sectorEtf("1.562500", "机器人ETF", 0.8),
        sectorEtf("1.516160", "新能源ETF", 0.7), sectorEtf("1.515050", "5GETF", 0.9),
        sectorEtf("1.512980", "传媒ETF", 0.8), etf("1.510900", "H股ETF", 1.0),
        etf("0.159901", "深证100ETF", 2.8), sectorEtf("0.159928", "消费ETF", 0.8),
        sectorEtf("0.159766", "旅游ETF", 0.8), sectorEtf("0.159869", "游戏ETF", 0.9),
        sectorEtf("1.588080", "科创板50ETF", 0.9), etf("1.510330", "沪深300ETF华夏", 3.9),
    });
    // Invented over-the-counter funds: several houses, the same product lines.
    static const std::array<const char*, 6> houses = {"岚溪", "青禾", "远帆", "澄湖", "启明星", "松石"};
    // Pairs a product line with the asset class its price follows, so that a bond fund does not
    // move like a share fund under the same house name.
    struct Product {
        const char* name;
        AssetClass follows;
    };
    static const std::array<Product, 5> products = {{{"沪深300指数增强A", AssetClass::BroadEquity},
                                                      {"稳健债券A", AssetClass::Bond},
                                                      {"成长精选混合", AssetClass::SectorEquity},
                                                      {"医疗健康股票", AssetClass::SectorEquity},
                                                      {"科技创新混合C", AssetClass::SectorEquity}}};
    int serial = 0;
    for (const char* house : houses) {
        for (const Product& product : products) {
            // Steps of 7 spread the 30 codes from 960100 to 960303, all six digits long and all
            // different. The second house's third product has serial 7, so its code is 960149 and
            // its id "150.960149".
            const std::string code = std::to_string(960100 + serial * 7);
            // The level of 0 leaves the price to be chosen from the id, as for the invented
            // shares. The asset class is always given, because the kind OtcFund alone cannot tell
            // a bond fund from a share fund.
            out.push_back({"150." + code, code, std::string(house) + product.name, InstrumentKind::OtcFund, "OTCFUND",
                           "基金", 0, product.follows});
            ++serial;
        }
    }
}

} // namespace

// The order of the calls is visible to users, as a search keeps catalogue order within its code
// matches and within its name matches. Typing "000001" lists the Shanghai index before the bank
// with the same code because indices are added first.
std::vector<CatalogueEntry> builtInCatalogue() {
    std::vector<CatalogueEntry> entries;
    // Only a capacity hint that saves reallocations; the vector grows past it by itself, so it
    // need not track the exact length of the lists.
    entries.reserve(340);
    addIndicesAndFutures(entries);
    addWellKnownAShares(entries);
    addInventedAShares(entries);
    addForeignShares(entries);
    addFunds(entries);
    return entries;
}
