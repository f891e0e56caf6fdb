#!/usr/bin/env python3
"""Writes indices.json, the demo index universe that `lanxi-server --dev` loads into an empty
database. Deterministic: the same script gives the same file. Constituents and funds are names the
market-data simulator's catalogue knows, so that a code shown here finds the same name in search
and quotes; every index prices from a security id the simulator serves.

Run it from anywhere: python3 server/seed/make_indices.py
"""
import json
import os
import random

rng = random.Random(20250930)
# Report periods come from a generator of their own, so that choosing them leaves the figures as
# they were. Most indices have published the latest quarter; some are a quarter or two behind.
periods = random.Random(20260930)
REPORT_PERIODS = ["2026-09-30", "2026-09-30", "2026-09-30", "2026-06-30", "2026-03-31"]
OVERSEAS_PERIODS = ["2026-06-30", "2026-06-30", "2025-12-31"]

# Well-known A shares of the simulator's catalogue: (quote id, name, theme tags).
WELL_KNOWN = [
    ("1.600519", "贵州茅台", "消费"), ("1.601318", "中国平安", "金融"), ("1.600036", "招商银行", "金融"),
    ("1.601398", "工商银行", "金融"), ("0.000858", "五粮液", "消费"), ("0.300750", "宁德时代", "新能"),
    ("0.002594", "比亚迪", "新能"), ("0.000333", "美的集团", "消费"), ("0.000651", "格力电器", "消费"),
    ("1.601012", "隆基绿能", "新能"), ("1.600030", "中信证券", "金融"), ("0.000002", "万科A", "地产"),
    ("0.000001", "平安银行", "金融"), ("1.600900", "长江电力", "能源"), ("1.601857", "中国石油", "能源"),
    ("1.601088", "中国神华", "能源"), ("1.603288", "海天味业", "消费"), ("1.600276", "恒瑞医药", "医药"),
    ("0.300760", "迈瑞医疗", "医药"), ("1.601988", "中国银行", "金融"), ("1.600028", "中国石化", "能源"),
    ("1.601166", "兴业银行", "金融"), ("0.000725", "京东方A", "信息"), ("0.002415", "海康威视", "信息"),
    ("1.600887", "伊利股份", "消费"), ("1.688981", "中芯国际", "信息"), ("1.688111", "金山办公", "信息"),
    ("1.688008", "澜起科技", "信息"), ("1.688012", "中微公司", "信息"), ("1.688256", "寒武纪", "信息"),
    ("1.688041", "海光信息", "信息"), ("1.688036", "传音控股", "信息"), ("1.688396", "华润微", "信息"),
    ("1.688169", "石头科技", "消费"),
]
# The catalogue's invented companies: prefix × trade, numbered across four boards.
PREFIXES = ["岚溪", "澄湖", "启明", "远帆", "青禾", "松石", "华辰", "金屿", "云栖", "北辰"]
TRADES = ["科技", "医药", "电子", "新材", "能源", "食品", "智能", "化工", "装备"]
BOARDS = ["1.6037", "0.0028", "0.3013", "1.6887"]
TRADE_THEME = {"科技": "信息", "医药": "医药", "电子": "信息", "新材": "新能", "能源": "能源",
               "食品": "消费", "智能": "信息", "化工": "能源", "装备": "军工"}


def invented_shares():
    shares = []
    serial = 0
    for prefix in PREFIXES:
        for trade in TRADES:
            quote_id = BOARDS[serial % len(BOARDS)] + str(10 + serial)
            shares.append((quote_id, prefix + trade, TRADE_THEME[trade]))
            serial += 1
    return shares


A_SHARES = WELL_KNOWN + invented_shares()
HK_SHARES = [("00700", "腾讯控股"), ("09988", "阿里巴巴-W"), ("03690", "美团-W"), ("01810", "小米集团-W"),
             ("00005", "汇丰控股"), ("01299", "友邦保险"), ("00388", "香港交易所"), ("00941", "中国移动"),
             ("00939", "建设银行"), ("01398", "工商银行"), ("01211", "比亚迪股份"), ("09618", "京东集团-SW"),
             ("09999", "网易-S"), ("09888", "百度集团-SW"), ("01024", "快手-W"), ("00883", "中国海洋石油"),
             ("02318", "中国平安"), ("00001", "长和"), ("00002", "中电控股"), ("00003", "香港中华煤气"),
             ("00016", "新鸿基地产"), ("00011", "恒生银行"), ("02331", "李宁"), ("02020", "安踏体育"),
             ("02382", "舜宇光学科技"), ("01088", "中国神华"), ("03968", "招商银行"), ("09633", "农夫山泉"),
             ("06862", "海底捞"), ("02269", "药明生物"), ("02015", "理想汽车-W"), ("09866", "蔚来-SW"),
             ("09868", "小鹏汽车-W"), ("00992", "联想集团"), ("00981", "中芯国际"), ("00291", "华润啤酒")]
HK_TECH = {"00700", "09988", "03690", "01810", "09618", "09999", "09888", "01024", "02382", "02015", "09866",
           "09868", "00992", "00981", "01211", "02269"}
US_NASDAQ = [("AAPL", "苹果"), ("MSFT", "微软"), ("NVDA", "英伟达"), ("GOOGL", "谷歌-A"), ("AMZN", "亚马逊"),
             ("META", "Meta Platforms"), ("TSLA", "特斯拉"), ("NFLX", "奈飞"), ("INTC", "英特尔"),
             ("AMD", "超威半导体"), ("QCOM", "高通"), ("AVGO", "博通"), ("PDD", "拼多多"), ("JD", "京东"),
             ("BIDU", "百度"), ("NTES", "网易"), ("LI", "理想汽车"), ("SBUX", "星巴克"), ("PEP", "百事可乐")]
US_NYSE = [("KO", "可口可乐"), ("JNJ", "强生"), ("JPM", "摩根大通"), ("WMT", "沃尔玛"), ("NKE", "耐克"),
           ("DIS", "迪士尼"), ("MCD", "麦当劳"), ("BA", "波音"), ("IBM", "IBM"), ("ORCL", "甲骨文"),
           ("TSM", "台积电"), ("PFE", "辉瑞"), ("XOM", "埃克森美孚"), ("CVX", "雪佛龙"), ("BAC", "美国银行"),
           ("GS", "高盛"), ("V", "Visa"), ("MA", "万事达")]
DOW = {"AAPL", "MSFT", "AMZN", "NVDA", "INTC", "KO", "JNJ", "JPM", "WMT", "NKE", "DIS", "MCD", "BA", "IBM",
       "CVX", "GS", "V"}

# Catalogue funds that track an index of this universe, by index code: (code, name, type).
CATALOGUE_FUNDS = {
    "000300": [("510300", "沪深300ETF", "ETF"), ("159919", "沪深300ETF嘉实", "ETF"),
               ("510330", "沪深300ETF华夏", "ETF"), ("960100", "岚溪沪深300指数增强A", "增强指数型")],
    "000016": [("510050", "上证50ETF", "ETF")],
    "000905": [("510500", "中证500ETF", "ETF")],
    "000688": [("588000", "科创50ETF", "ETF"), ("588080", "科创板50ETF", "ETF")],
    "399006": [("159915", "创业板ETF", "ETF")],
    "399975": [("512880", "证券ETF", "ETF"), ("512000", "券商ETF", "ETF")],
    "980017": [("159995", "芯片ETF", "ETF"), ("512480", "半导体ETF", "ETF")],
    "000922": [("515080", "中证红利ETF", "ETF")],
    "000015": [("510880", "红利ETF", "ETF")],
    "399987": [("512690", "酒ETF", "ETF")],
    "399989": [("512170", "医疗ETF", "ETF")],
    "399967": [("512660", "军工ETF", "ETF")],
    "399986": [("512800", "银行ETF", "ETF")],
    "000012": [("511010", "国债ETF", "ETF")],
    "H11077": [("511260", "十年国债ETF", "ETF")],
    "399673": [("159949", "创业板50ETF", "ETF")],
    "000852": [("560010", "中证1000ETF", "ETF")],
    "399330": [("159901", "深证100ETF", "ETF")],
    "000932": [("159928", "消费ETF", "ETF")],
    "399971": [("512980", "传媒ETF", "ETF")],
    "931079": [("515050", "5GETF", "ETF")],
    "399808": [("516160", "新能源ETF", "ETF")],
    "NDX": [("513100", "纳指ETF", "QDII"), ("159941", "纳指ETF广发", "QDII")],
    "SPX": [("513500", "标普500ETF", "QDII")],
    "HSI": [("159920", "恒生ETF", "QDII")],
    "HSTECH": [("513180", "恒生科技指数ETF", "QDII")],
    "AU9999": [("518880", "黄金ETF", "商品型")],
}
HOUSES = ["岚溪", "青禾", "远帆", "澄湖", "启明星", "松石"]

SITES = {"zz": "https://www.csindex.com.cn", "gz": "http://www.cnindex.com.cn", "bj": "https://www.bse.cn",
         "hs": "https://www.hsi.com.hk", "nasdaq": "https://www.nasdaq.com", "spdj": "https://www.spglobal.com",
         "nikkei": "https://indexes.nikkei.co.jp", "dbag": "https://www.stoxx.com", "ftse": "https://www.lseg.com",
         "euronext": "https://live.euronext.com", "krx": "https://global.krx.co.kr", "bse": "https://www.bseindia.com",
         "hose": "https://www.hsx.vn", "b3": "https://www.b3.com.br", "sge": "https://www.sge.com.cn",
         "nymex": "https://www.cmegroup.com"}
MAKERS = {"zz": "中证指数有限公司", "gz": "深圳证券信息有限公司", "bj": "北京证券交易所"}

# (code, provider, name, secid, category, theme of its constituents or None, number of constituents)
INDICES = [
    ("000300", "zz", "沪深300", "1.000300", "broad", None, 100),
    ("399006", "gz", "创业板指", "0.399006", "broad", "创业", 100),
    ("000905", "zz", "中证500", "1.000905", "broad", "中盘", 100),
    ("399303", "gz", "国证2000", "0.399303", "broad", "中盘", 100),
    ("000688", "zz", "科创50", "1.000688", "broad", "科创", 50),
    ("399296", "gz", "创成长", "0.399296", "theme", "创业", 50),
    ("000698", "zz", "科创100", "1.000698", "broad", "科创", 100),
    ("000922", "zz", "中证红利", "1.000922", "theme", "红利", 100),
    ("000932", "zz", "中证消费", "1.000932", "sector", "消费", 50),
    ("000991", "zz", "全指医药", "1.000991", "sector", "医药", 100),
    ("000993", "zz", "全指信息", "1.000993", "sector", "信息", 100),
    ("980017", "gz", "国证芯片", "0.980017", "sector", "信息", 50),
    ("399808", "zz", "中证新能", "0.399808", "theme", "新能", 80),
    ("399967", "zz", "中证军工", "0.399967", "sector", "军工", 80),
    ("399812", "zz", "养老产业", "0.399812", "theme", "医药", 80),
    ("000001", "zz", "上证指数", "1.000001", "broad", None, 100),
    ("399001", "gz", "深证成指", "0.399001", "broad", None, 100),
    ("930050", "zz", "中证A50", "2.930050", "broad", None, 50),
    # The simulator's catalogue has no Beijing shares to list under it.
    ("899050", "bj", "北证50", "0.899050", "broad", "中盘", 0),
    ("000016", "zz", "上证50", "1.000016", "broad", None, 50),
    ("000010", "zz", "上证180", "1.000010", "broad", None, 100),
    ("000903", "zz", "中证100", "1.000903", "broad", None, 100),
    ("000906", "zz", "中证800", "1.000906", "broad", None, 100),
    ("000852", "zz", "中证1000", "1.000852", "broad", "中盘", 100),
    ("000985", "zz", "中证全指", "1.000985", "broad", None, 100),
    ("399005", "gz", "中小100", "0.399005", "broad", "中盘", 100),
    ("399330", "gz", "深证100", "0.399330", "broad", None, 100),
    ("399673", "gz", "创业板50", "0.399673", "broad", "创业", 50),
    ("399975", "zz", "证券公司", "0.399975", "sector", "金融", 50),
    ("399986", "zz", "中证银行", "0.399986", "sector", "金融", 40),
    ("399997", "zz", "中证白酒", "0.399997", "sector", "消费", 20),
    ("399989", "zz", "中证医疗", "0.399989", "sector", "医药", 50),
    ("000827", "zz", "中证环保", "1.000827", "theme", "新能", 100),
    ("000933", "zz", "中证医药", "1.000933", "sector", "医药", 100),
    ("000015", "zz", "红利指数", "1.000015", "theme", "红利", 50),
    ("000018", "zz", "180金融", "1.000018", "sector", "金融", 50),
    ("000037", "zz", "上证医药", "1.000037", "sector", "医药", 50),
    ("000819", "zz", "有色金属", "1.000819", "sector", "能源", 50),
    ("000928", "zz", "中证能源", "1.000928", "sector", "能源", 50),
    ("000934", "zz", "中证金融", "1.000934", "sector", "金融", 100),
    ("000935", "zz", "中证信息", "1.000935", "sector", "信息", 100),
    ("000936", "zz", "中证电信", "1.000936", "sector", "信息", 40),
    ("399971", "zz", "中证传媒", "0.399971", "sector", "信息", 50),
    ("399987", "zz", "中证酒", "0.399987", "sector", "消费", 30),
    ("399998", "zz", "中证煤炭", "0.399998", "sector", "能源", 40),
    ("399396", "gz", "国证食品", "0.399396", "sector", "消费", 50),
    ("399441", "gz", "国证生物医药", "0.399441", "sector", "医药", 50),
    ("930721", "zz", "CS智汽车", "2.930721", "theme", "新能", 50),
    ("931079", "zz", "5G通信", "2.931079", "theme", "信息", 50),
    ("HSTECH", "hs", "恒生科技指数", "124.HSTECH", "overseas", "hktech", 30),
    ("HSI", "hs", "恒生指数", "100.HSI", "overseas", "hk", 36),
    ("NDX", "nasdaq", "纳斯达克100", "100.NDX", "overseas", "nasdaq", 19),
    ("SPX", "spdj", "标普500", "100.SPX", "overseas", "us", 37),
    ("DJIA", "spdj", "道琼斯", "100.DJIA", "overseas", "dow", 17),
    ("N225", "nikkei", "日经225", "100.N225", "overseas", None, 0),
    ("GDAXI", "dbag", "德国DAX30", "100.GDAXI", "overseas", None, 0),
    ("FTSE", "ftse", "英国富时100", "100.FTSE", "overseas", None, 0),
    ("FCHI", "euronext", "法国CAC40", "100.FCHI", "overseas", None, 0),
    ("KS11", "krx", "韩国KOSPI", "100.KS11", "overseas", None, 0),
    ("SENSEX", "bse", "印度孟买SENSEX", "100.SENSEX", "overseas", None, 0),
    ("VNINDEX", "hose", "越南胡志明", "100.VNINDEX", "overseas", None, 0),
    ("BVSP", "b3", "巴西IBOVESPA", "100.BVSP", "overseas", None, 0),
    ("000012", "zz", "国债指数", "1.511010", "bond", None, 0),
    ("H11077", "zz", "10年期国债", "1.511260", "bond", None, 0),
    ("AU9999", "sge", "上海金", "101.GC00Y", "commodity", None, 0),
    ("CL", "nymex", "NYMEX原油", "102.CL00Y", "commodity", None, 0),
]

# Indices of one exchange hold only its shares, by the first digit of the code: Shanghai's main
# board and STAR market start with 6, Shenzhen's boards with 0 or 3. The others span both.
SHANGHAI = ("6",)
SHENZHEN = ("0", "3")
EXCHANGE = {"000001": SHANGHAI, "000016": SHANGHAI, "000010": SHANGHAI, "000015": SHANGHAI,
            "000018": SHANGHAI, "000037": SHANGHAI, "000688": SHANGHAI, "000698": SHANGHAI,
            "399001": SHENZHEN, "399006": SHENZHEN, "399330": SHENZHEN, "399005": SHENZHEN,
            "399673": SHENZHEN, "399296": SHENZHEN}

INDUSTRIES = ["银行", "非银金融", "食品饮料", "电子", "医药生物", "电力设备", "计算机", "有色金属", "机械设备",
              "汽车", "家用电器", "基础化工", "通信", "国防军工", "传媒", "公用事业", "煤炭", "石油石化",
              "交通运输", "房地产"]
THEME_INDUSTRIES = {
    "消费": ["食品饮料", "家用电器", "美容护理", "商贸零售", "社会服务"],
    "医药": ["医药生物", "医疗器械", "化学制药", "中药", "医疗服务"],
    "信息": ["电子", "计算机", "通信", "传媒", "半导体"],
    "新能": ["电力设备", "汽车", "有色金属", "公用事业", "环保"],
    "军工": ["国防军工", "机械设备", "电子", "有色金属"],
    "金融": ["银行", "非银金融", "证券", "保险"],
    "能源": ["煤炭", "石油石化", "有色金属", "公用事业", "基础化工"],
    "红利": ["银行", "煤炭", "交通运输", "公用事业", "石油石化", "钢铁", "建筑装饰", "家用电器", "纺织服饰",
             "非银金融", "食品饮料", "房地产"],
}


def rounded(value, digits=2):
    return round(value, digits)


def maybe(value, chance_of_null=0.04):
    return None if rng.random() < chance_of_null else value


def figures(keys):
    spread = {0: (-12, 28), 1: (-35, 45), 2: (-18, 30), 3: (-25, 25), 4: (-45, 60), 5: (-50, 50),
              6: (2, 22), 7: (12, 65), 8: (3, 28), 9: (18, 88)}
    return {key: maybe(rounded(rng.uniform(*spread[i]))) for i, key in enumerate(keys)}


LIST_KEYS = ["ljyysrtbzs", "ljjlytbzs", "jdyysrtbzs", "jdyysrhbzs", "jdjlytbzs", "jdjlyhbzs", "roe", "mlrl",
             "jlrl", "fzl"]
CONSTITUENT_KEYS = ["ljyysrtbzzl", "ljjlrtbzzl", "djyysrtbzzl", "djyysrhbzzl", "djjlrtbzzl", "djjlrhbzzl",
                    "jzcsyl", "mll", "jll", "fzl"]


def weights(count, top_share):
    raw = sorted((rng.lognormvariate(0, 0.7) for _ in range(count)), reverse=True)
    total = sum(raw)
    return [rounded(value / total * top_share) for value in raw]


def members(theme, count, exchange):
    if theme in ("hk", "hktech"):
        pool = [(code, name) for code, name in HK_SHARES if theme == "hk" or code in HK_TECH]
    elif theme in ("nasdaq", "us", "dow"):
        pool = [(code, name) for code, name in US_NASDAQ + US_NYSE
                if theme == "us" or (theme == "nasdaq" and (code, name) in US_NASDAQ) or code in DOW and theme == "dow"]
    else:
        def code_of(quote_id):
            return quote_id.split(".", 1)[1]
        if theme is None or theme in ("中盘", "红利"):
            pool = [(code_of(q), n) for q, n, _ in A_SHARES]
        elif theme == "科创":
            pool = [(code_of(q), n) for q, n, _ in A_SHARES if code_of(q).startswith("688")]
        elif theme == "创业":
            pool = [(code_of(q), n) for q, n, _ in A_SHARES if code_of(q).startswith("30")]
        else:
            pool = [(code_of(q), n) for q, n, t in A_SHARES if t == theme]
        if exchange:
            pool = [(code, name) for code, name in pool if code.startswith(exchange)]
        # Broad large-cap indices lead with the well-known names; the others mix.
        if theme is not None:
            rng.shuffle(pool)
    return pool[:count]


def constituents(theme, count, exchange, period):
    chosen = members(theme, count, exchange)
    top_share = 100 if len(chosen) < 60 else rng.uniform(55, 80)
    rows = []
    for (code, name), weight in zip(chosen, weights(len(chosen), top_share)):
        row = {"stock_name": name, "stock_code": code, "baogaoqi": period, "weight": weight}
        row.update(figures(CONSTITUENT_KEYS))
        rows.append(row)
    return rows


def industries(theme, category):
    if category in ("bond", "commodity") or theme in ("hk", "hktech", "nasdaq", "us", "dow") or \
            category == "overseas":
        return []
    names = THEME_INDUSTRIES.get(theme) or rng.sample(INDUSTRIES, rng.randint(11, 16))
    raw = sorted((rng.paretovariate(1.2) for _ in names), reverse=True)
    total = sum(raw)
    return [{"name": name, "value": rounded(value / total * 100)} for name, value in zip(names, raw)]


def funds(code, name, category):
    rows = [{"name": fund_name, "code": fund_code, "xs_cost": rng.choice([0.2, 0.5, 0.6, 0.6, 0.8]),
             "guimo": maybe(rounded(rng.uniform(5, 900)), 0.1), "type": fund_type}
            for fund_code, fund_name, fund_type in CATALOGUE_FUNDS.get(code, [])]
    if category in ("bond", "commodity"):
        return rows
    for house in rng.sample(HOUSES, rng.randint(1, 5)):
        fund_code = str(rng.randint(0, 9999) + (160000 if rng.random() < 0.5 else 10000)).zfill(6)
        kind = rng.choice(["联接A", "联接C", "指数A", "增强A"])
        rows.append({"name": house + name + kind, "code": fund_code,
                     "xs_cost": rounded(rng.uniform(0.15, 1.6)), "guimo": maybe(rounded(rng.uniform(0.3, 120)), 0.15),
                     "type": maybe({"联接A": "联接基金", "联接C": "联接基金", "指数A": "被动指数型",
                                    "增强A": "增强指数型"}[kind], 0.05)})
    return rows


def digest(name, provider, category):
    maker = MAKERS.get(provider)
    if category == "bond":
        return f"{name}由{maker}编制，选取在交易所上市的国债为样本，反映国债市场的整体走势。"
    if category == "commodity":
        return f"{name}以主力合约的连续价格为基础，反映该商品的价格走势。"
    if category == "overseas":
        return f"{name}是境外市场的代表性指数，由其编制机构按市值加权计算，反映该市场主要上市公司的表现。"
    sample = {"broad": "规模大、流动性好的", "sector": "相关行业中", "theme": "主题相关的"}[category]
    return f"{name}由{maker}编制，选取{sample}证券作为样本，反映相应证券的整体表现。样本股每半年定期调整。"


def index_entry(bdid, row):
    code, provider, name, secid, category, theme, count = row
    is_a_share = category in ("broad", "sector", "theme")
    period = periods.choice(REPORT_PERIODS if is_a_share else OVERSEAS_PERIODS)
    entry = {
        "bdid": bdid, "code": code, "provider": provider, "name": name, "secid": secid, "category": category,
        "change_type": "每半年调整一次" if is_a_share else "每季度调整一次" if category == "overseas" else "每月调整一次",
        "site": SITES[provider], "digest": digest(name, provider, category),
        "hangye": industries(theme, category),
        "zxbgq": period if is_a_share else None,
    }
    entry.update(figures(LIST_KEYS) if is_a_share else {key: None for key in LIST_KEYS})
    entry["constituents"] = constituents(theme, count, EXCHANGE.get(code), period) if count else []
    entry["funds"] = funds(code, name, category)
    return entry


def main():
    universe = {"indices": [index_entry(bdid, row) for bdid, row in enumerate(INDICES, start=1)]}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "indices.json")
    # One index a line: small enough to ship, and a diff shows which indices changed.
    lines = [json.dumps(entry, ensure_ascii=False, separators=(",", ":")) for entry in universe["indices"]]
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"indices": [\n' + ",\n".join(lines) + "\n]}\n")
    print(f"{path}: {len(universe['indices'])} indices")


if __name__ == "__main__":
    main()
