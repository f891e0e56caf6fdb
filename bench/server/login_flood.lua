-- Password logins with random unregistered numbers, signed with the headers the driver passes.
-- Tallies the envelope codes of the replies over all threads and prints them when done.
local threads = {}

function setup(thread)
  table.insert(threads, thread)
end

codes = {}

-- The signing headers from the command line, plus the body's type.
local headers = {}

init = function(args)
  for name, value in pairs(wrk.headers) do headers[name] = value end
  headers["Content-Type"] = "application/json"
end

request = function()
  local mobile = string.format("13%09d", math.random(0, 999999999))
  local body = '{"mobile":"' .. mobile .. '","method":"0","password":"not-the-password"}'
  return wrk.format("POST", "/api/auth/login", headers, body)
end

response = function(status, headers, body)
  local code = body:match('"code":(%d+)') or ("http " .. status)
  codes[code] = (codes[code] or 0) + 1
end

done = function(summary, latency, requests)
  local total = {}
  for _, thread in ipairs(threads) do
    for code, count in pairs(thread:get("codes")) do total[code] = (total[code] or 0) + count end
  end
  local parts = {}
  for code, count in pairs(total) do parts[#parts + 1] = "code " .. code .. " × " .. count end
  table.sort(parts)
  io.write("login replies: " .. table.concat(parts, ", ") .. "\n")
end
