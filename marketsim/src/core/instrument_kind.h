#pragma once

// What sort of thing a security id names; it sets the price level and decimals.
enum class InstrumentKind { Index, Share, Etf, OtcFund, Fx, Commodity, BondFuture };

// How a security's price moves over the years: each class has its own long-run return and
// volatility. A fund or a future moves as the market it follows.
enum class AssetClass { BroadEquity, SectorEquity, SingleShare, Bond, Gold, Commodity, Currency };
