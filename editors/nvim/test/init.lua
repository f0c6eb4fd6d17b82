-- A headless Neovim session as a writer would use it, against the real server:
--   QUORVANE=<program> QUORVANE_TEST_DIR=<empty folder> nvim --headless -u editors/nvim/test/init.lua
-- It ends with exit code 0 when every check passed, 1 otherwise, and prints each check.
local here = vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':p:h')
vim.opt.runtimepath:prepend(vim.fn.fnamemodify(here, ':h'))
vim.opt.swapfile = false
vim.opt.shortmess:append('F')

local passes, failures = 0, 0
local function check(ok, what, detail)
  io.stdout:write((ok and 'ok     ' or 'FAILED ') .. what .. (ok and '' or (': ' .. vim.inspect(detail))) .. '\n')
  if ok then
    passes = passes + 1
  else
    failures = failures + 1
  end
  return ok
end

local function finish()
  io.stdout:write(string.format('%d passed, %d failed\n', passes, failures))
  io.stdout:flush()
  vim.cmd(failures == 0 and 'qall!' or 'cquit 1')
end

-- A script with known faults, in code page 936: "// 测试脚本" first.
local script = table.concat({
  '// \178\226\202\212\189\197\177\190',
  'start:',
  'mvo eax, 1',
  'jmp loop',
  'loop:',
  'mov x, 10h',
  'jmp start',
  'jmp nowhere',
  'jmp loop',
  '',
}, '\r\n')

-- What the server says in the language the environment chooses, since Neovim sends no locale:
-- QUORVANE_TEST_LANGUAGE tells which one the test runs under.
local sayings = {
  zh = {
    description = '把 src 复制到 dest。',
    duplicate = '标签“start”重复定义：只有第 1 行的定义有效',
    missing = '找不到包含文件“missing.txt”：引擎不包含任何内容',
  },
  en = {
    description = 'Copies src to dest:',
    duplicate = 'The label “start” is defined again: only the definition on line 1 counts',
    missing = 'The #inc file “missing.txt” cannot be found: the engine includes nothing',
  },
}
local said = sayings[os.getenv('QUORVANE_TEST_LANGUAGE') or 'zh']

local function run()
  local folder = os.getenv('QUORVANE_TEST_DIR')
  local path = folder .. '/faults.osc'
  local file = assert(io.open(path, 'wb'))
  file:write(script)
  file:close()

  require('quorvane').setup({ cmd = { os.getenv('QUORVANE'), '--lsp' } })
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local bufnr = vim.api.nvim_get_current_buf()
  check(vim.bo.filetype == 'ollyscript', 'the script has the filetype ollyscript', vim.bo.filetype)
  check(vim.bo.fileencoding == 'gbk' or vim.bo.fileencoding == 'cp936', 'the script was read as GBK',
        vim.bo.fileencoding)
  check(vim.api.nvim_buf_get_lines(bufnr, 0, 1, false)[1] == '// 测试脚本', 'its Chinese comment reads back',
        vim.api.nvim_buf_get_lines(bufnr, 0, 1, false))

  -- The buffer completes and jumps through the server, has the usual keys, and its colours
  -- come from the package's syntax file before any answer.
  check(vim.bo.omnifunc == 'v:lua.vim.lsp.omnifunc' and vim.bo.tagfunc == 'v:lua.vim.lsp.tagfunc',
        'omnifunc and tagfunc go to the server', { vim.bo.omnifunc, vim.bo.tagfunc })
  local mapped = {}
  for _, key in ipairs({ 'K', 'gd', 'gr', '<Leader>rn', '<Leader>ca' }) do
    local map = vim.fn.maparg(key, 'n', false, true)
    mapped[key] = map.buffer == 1 and map.desc or false
  end
  check(vim.deep_equal(mapped, { K = 'quorvane: hover', gd = 'quorvane: definition', gr = 'quorvane: references',
                                 ['<Leader>rn'] = 'quorvane: rename', ['<Leader>ca'] = 'quorvane: code_action' }),
        'the usual keys are mapped in the buffer', mapped)
  local function group(line, column)
    return vim.fn.synIDattr(vim.fn.synID(line, column, 1), 'name')
  end
  local groups = { group(1, 1), group(2, 1), group(3, 1), group(3, 5), group(3, 10) }
  check(vim.b.current_syntax == 'ollyscript'
          and vim.deep_equal(groups, { 'ollyscriptComment', 'ollyscriptLabel', 'ollyscriptCommand',
                                       'ollyscriptRegister', 'ollyscriptNumber' }),
        'the syntax file colours comments, labels, commands, registers and numbers', groups)

  -- Diagnostics on the right lines (counted from 0) with their codes.
  local arrived = vim.wait(10000, function() return #vim.diagnostic.get(bufnr) >= 3 end, 20)
  check(arrived, 'diagnostics arrive', vim.diagnostic.get(bufnr))
  local found = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(bufnr)) do
    table.insert(found, diagnostic.lnum .. ':' .. tostring(diagnostic.code))
  end
  table.sort(found)
  check(vim.deep_equal(found, { '2:unknown-command', '5:hex-prefix', '7:missing-label' }),
        'each finding on its line with its code', found)

  -- Hover over a command word shows its syntax line in a floating window.
  vim.api.nvim_win_set_cursor(0, { 6, 1 })
  vim.api.nvim_feedkeys('K', 'mx', false)
  local shown
  vim.wait(5000, function()
    for _, window in ipairs(vim.api.nvim_list_wins()) do
      if vim.api.nvim_win_get_config(window).relative ~= '' then
        shown = table.concat(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(window), 0, -1, false), '\n')
        return true
      end
    end
    return false
  end, 20)
  check(shown and shown:find('MOV dest, src', 1, true) ~= nil, 'hover shows the command\'s syntax', shown)
  check(shown and shown:find(said.description, 1, true) ~= nil,
        'hover describes the command in the language of the environment', shown)
  for _, window in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(window).relative ~= '' then
      vim.api.nvim_win_close(window, true)
    end
  end

  -- Go to definition from "jmp start" (line 7) lands on the label's line (2), by gd and by
  -- the tag key.
  for name, key in pairs({ gd = 'gd', ['Ctrl-]'] = '\29' }) do
    vim.api.nvim_win_set_cursor(0, { 7, 5 })
    vim.api.nvim_feedkeys(key, 'mx', false)
    vim.wait(5000, function() return vim.api.nvim_win_get_cursor(0)[1] ~= 7 end, 20)
    check(vim.api.nvim_win_get_cursor(0)[1] == 2, name .. ' goes to the label\'s line',
          vim.api.nvim_win_get_cursor(0))
  end

  -- Rename "loop" from its definition: every reference changes.
  vim.api.nvim_win_set_cursor(0, { 5, 1 })
  vim.lsp.buf.rename('again')
  local renamed = vim.wait(5000, function()
    return vim.api.nvim_buf_get_lines(bufnr, 4, 5, false)[1] == 'again:'
  end, 20)
  local lines = vim.api.nvim_buf_get_lines(bufnr, 0, -1, false)
  check(renamed and lines[4] == 'jmp again' and lines[9] == 'jmp again', 'rename changes every reference', lines)

  -- The quick fix on the misspelt command, chosen as a writer would from the list.
  vim.ui.select = function(items, _, on_choice) on_choice(items[1], 1) end
  vim.api.nvim_win_set_cursor(0, { 3, 1 })
  vim.lsp.buf.code_action()
  local fixed = vim.wait(5000, function()
    return vim.api.nvim_buf_get_lines(bufnr, 2, 3, false)[1] == 'mov eax, 1'
  end, 20)
  check(fixed, 'the quick fix repairs the misspelt command', vim.api.nvim_buf_get_lines(bufnr, 2, 3, false))
  local cleared = vim.wait(5000, function()
    for _, diagnostic in ipairs(vim.diagnostic.get(bufnr)) do
      if diagnostic.code == 'unknown-command' then
        return false
      end
    end
    return true
  end, 20)
  check(cleared, 'its finding goes away', vim.diagnostic.get(bufnr))

  -- A command typed in lower case is completed in lower case, by Neovim's own conversion.
  for _, typed in ipairs({ 'ms', 'MS' }) do
    vim.api.nvim_buf_set_lines(bufnr, -1, -1, false, { typed })
    local line = vim.api.nvim_buf_line_count(bufnr)
    local answers = vim.lsp.buf_request_sync(bufnr, 'textDocument/completion', {
      textDocument = { uri = vim.uri_from_bufnr(bufnr) },
      position = { line = line - 1, character = #typed },
    }, 5000) or {}
    local words = {}
    for _, answer in pairs(answers) do
      for _, item in ipairs(vim.lsp.util.text_document_completion_list_to_complete_items(answer.result, typed)) do
        table.insert(words, item.word)
      end
    end
    local expected = typed == 'ms' and { 'msg', 'msgyn' } or { 'MSG', 'MSGYN' }
    check(vim.deep_equal(words, expected), 'completing ' .. typed .. ' offers ' .. table.concat(expected, ' '),
          words)
    vim.api.nvim_buf_set_lines(bufnr, line - 1, line, false, {})
  end

  -- A lone CR stays inside its line in the buffer, as in the engine: findings and renames
  -- land on the buffer's lines.
  local lonecr = folder .. '/lonecr.osc'
  file = assert(io.open(lonecr, 'wb'))
  file:write('start:\r\n// a note\rthat goes on\r\njmp nowhere\r\njmp start\r\n')
  file:close()
  vim.cmd('edit ' .. vim.fn.fnameescape(lonecr))
  local crbuf = vim.api.nvim_get_current_buf()
  check(vim.api.nvim_buf_line_count(crbuf) == 4 and vim.bo.fileformat == 'dos',
        'the lone CR stays inside its line', vim.api.nvim_buf_get_lines(crbuf, 0, -1, false))
  vim.wait(10000, function() return #vim.diagnostic.get(crbuf) > 0 end, 20)
  local places = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(crbuf)) do
    table.insert(places, diagnostic.lnum .. ':' .. diagnostic.col .. ':' .. tostring(diagnostic.code))
  end
  check(vim.deep_equal(places, { '2:4:missing-label' }), 'a finding after a lone CR is on its line', places)
  vim.api.nvim_win_set_cursor(0, { 4, 5 })
  vim.lsp.buf.rename('begin')
  local crrenamed = vim.wait(5000, function()
    return vim.api.nvim_buf_get_lines(crbuf, 0, 1, false)[1] == 'begin:'
  end, 20)
  check(crrenamed and vim.api.nvim_buf_get_lines(crbuf, 3, 4, false)[1] == 'jmp begin',
        'a rename after a lone CR changes the label and its use', vim.api.nvim_buf_get_lines(crbuf, 0, -1, false))

  -- A script that starts with a byte-order mark: the package reads the mark as GBK
  -- characters, the server reports the mark itself, and a save keeps the file's bytes.
  local marked = folder .. '/marked.osc'
  file = assert(io.open(marked, 'wb'))
  file:write('\239\187\191mov eax, 1\r\nret\r\n')
  file:close()
  vim.cmd('edit ' .. vim.fn.fnameescape(marked))
  local markedbuf = vim.api.nvim_get_current_buf()
  local function markFinding()
    for _, diagnostic in ipairs(vim.diagnostic.get(markedbuf)) do
      if diagnostic.code == 'utf8-bom' then
        return diagnostic
      end
    end
  end
  vim.wait(10000, function() return markFinding() ~= nil end, 20)
  local mark = markFinding()
  check(mark and mark.lnum == 0 and mark.col == 0, 'the byte-order mark is reported at 1:1',
        vim.diagnostic.get(markedbuf))
  vim.cmd('silent write')
  file = assert(io.open(marked, 'rb'))
  local saved = file:read('*a')
  file:close()
  check(saved == '\239\187\191mov eax, 1\r\nret\r\n', 'saving writes the mark back unchanged', saved)

  -- The findings' messages in that language too.
  local worded = folder .. '/worded.osc'
  file = assert(io.open(worded, 'wb'))
  file:write('start:\r\nstart:\r\n#inc "missing.txt"\r\nret\r\n')
  file:close()
  vim.cmd('edit ' .. vim.fn.fnameescape(worded))
  local wordedbuf = vim.api.nvim_get_current_buf()
  vim.wait(10000, function() return #vim.diagnostic.get(wordedbuf) >= 2 end, 20)
  local messages = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(wordedbuf)) do
    messages[tostring(diagnostic.code)] = diagnostic.message
  end
  check(vim.deep_equal(messages, { ['duplicate-label'] = said.duplicate, ['missing-include'] = said.missing }),
        'the findings speak the language of the environment', messages)

  finish()
end

-- Nested, so that opening the script runs its autocommands.
vim.api.nvim_create_autocmd('VimEnter', { nested = true, callback = function()
  local ok, error = pcall(run)
  if not ok then
    check(false, 'the test ran to its end', error)
    finish()
  end
end })
