-- One backtest request, sent again and again: the JSON body comes as the script's first argument,
-- the signing headers from the command line.
local request_text

init = function(args)
  wrk.headers["Content-Type"] = "application/json"
  request_text = wrk.format("POST", nil, nil, args[1])
end

request = function()
  return request_text
end
