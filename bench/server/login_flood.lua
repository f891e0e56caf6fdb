-- Password logins with random unregistered numbers, signed with the headers the driver passes.
-- Tallies the envelope codes of the replies and prints them when done (run with -t1).
local codes = {}

request = function()
  local mobile = string.format("13%09d", math.random(0, 999999999))
  local body = '{"mobile":"' .. mobile .. '","method":"0","password":"not-the-password"}'
  return wrk.format("POST", "/api/auth/login", {["Content-Type"] = "application/json"}, body)
end

response = function(status, headers, body)
  local code = body:match('"code":(%d+)') or ("http " .. status)
  codes[code] = (codes[code] or 0) + 1
end

done = function(summary, latency, requests)
  local parts = {}
  for code, count in pairs(codes) do parts[#parts + 1] = code .. "×" .. count end
  table.sort(parts)
  io.write("login replies: " .. table.concat(parts, ", ") .. "\n")
end
