-- OllyScript in Neovim through `quorvane --lsp`: *.osc files get the filetype ollyscript, are
-- read and written as GBK, and are served by one quorvane per folder; each script's buffer
-- completes and jumps through the server and has the usual keys.
--
--   require('quorvane').setup({ cmd = { 'quorvane', '--lsp' }, catalogue = nil })
local M = {}

M.config = {
  cmd = { 'quorvane', '--lsp' },
  catalogue = nil, -- a catalogue file; nil for Chinese.lst beside the program
  patterns = { '*.osc' }, -- add '*.txt' to take those as scripts too
  -- Normal-mode keys of a script's buffer; keys = false maps none, a key set to false is left.
  keys = {
    hover = 'K',
    definition = 'gd',
    references = 'gr',
    rename = '<leader>rn',
    code_action = '<leader>ca',
  },
}

local actions = {
  hover = function() vim.lsp.buf.hover() end,
  definition = function() vim.lsp.buf.definition() end,
  references = function() vim.lsp.buf.references() end,
  rename = function() vim.lsp.buf.rename() end,
  code_action = function() vim.lsp.buf.code_action() end,
}

-- Completion with Ctrl-X Ctrl-O and tags (Ctrl-], :tag) through the server, and the keys.
local function prepare_buffer(bufnr)
  vim.bo[bufnr].omnifunc = 'v:lua.vim.lsp.omnifunc'
  vim.bo[bufnr].tagfunc = 'v:lua.vim.lsp.tagfunc'
  if not M.config.keys then
    return
  end
  for action, key in pairs(M.config.keys) do
    if key and actions[action] then
      vim.keymap.set('n', key, actions[action], { buffer = bufnr, desc = 'quorvane: ' .. action })
    end
  end
end

local clients = {} -- Neovim 0.7: client id by folder

local function client_config(bufnr)
  local name = vim.api.nvim_buf_get_name(bufnr)
  local catalogue = M.config.catalogue or ''
  return {
    name = 'quorvane',
    cmd = M.config.cmd,
    root_dir = vim.fn.fnamemodify(name, ':p:h'),
    -- Neovim keeps a lone CR inside its line, as the engine does, and sends it unchanged;
    -- the server then counts lines as the engine does, where the protocol would break there.
    init_options = { catalogue = catalogue, engineLines = true },
    settings = { quorvane = { catalogue = catalogue } },
  }
end

function M.attach(bufnr)
  local config = client_config(bufnr)
  prepare_buffer(bufnr)
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = bufnr })
    return
  end
  -- Before vim.lsp.start (Neovim 0.8): a client started by hand and attached to each buffer.
  local id = clients[config.root_dir]
  local client = id and vim.lsp.get_client_by_id(id)
  if not client or client.is_stopped() then
    id = vim.lsp.start_client(config)
    clients[config.root_dir] = id
  end
  if id then
    vim.lsp.buf_attach_client(bufnr, id)
  end
end

function M.setup(options)
  M.config = vim.tbl_deep_extend('force', M.config, options or {})
  local group = vim.api.nvim_create_augroup('quorvane', { clear = true })
  -- Scripts are GBK: read with that encoding only, and written back in it.
  local saved
  vim.api.nvim_create_autocmd('BufReadPre', {
    group = group,
    pattern = M.config.patterns,
    callback = function()
      saved = vim.o.fileencodings
      vim.o.fileencodings = 'gbk'
    end,
  })
  vim.api.nvim_create_autocmd('BufReadPost', {
    group = group,
    pattern = M.config.patterns,
    callback = function()
      if saved then
        vim.o.fileencodings = saved
        saved = nil
      end
      vim.bo.filetype = 'ollyscript'
    end,
  })
  vim.api.nvim_create_autocmd('BufNewFile', {
    group = group,
    pattern = M.config.patterns,
    callback = function()
      vim.bo.fileencoding = 'gbk'
      vim.bo.filetype = 'ollyscript'
    end,
  })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = 'ollyscript',
    callback = function(args)
      vim.bo[args.buf].commentstring = '// %s'
      M.attach(args.buf)
    end,
  })
end

return M
