#pragma once

// What sort of thing a security id names; it sets the price level, volatility and decimals.
enum class InstrumentKind { Index, Share, Etf, OtcFund, Fx, Commodity, BondFuture };
