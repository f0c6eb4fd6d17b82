// The page's own texts, one table per language; the findings and explanations come from the
// language service, which is given the page's language.
const hex = (character) => `U+${character.toString(16).toUpperCase().padStart(4, '0')}`;

const texts = {
  zh: {
    lang: 'zh-CN',
    title: 'Quorvane：脚本检查',
    open: '打开…',
    save: '保存',
    link: '复制链接',
    linkText: '带脚本的链接',
    editor: '脚本',
    findings: (n) => `发现（${n} 个发现）`,
    explanation: '说明',
    noFindings: '没有发现',
    explain: '说明',
    fix: '修复：', // a certain repair
    suggestion: '建议：', // a guess, or one that changes what a working line does
    finding: (line, message, code) => `第 ${line} 行：${message} [${code}]`,
    opened: (name) => `已打开 ${name}`,
    saved: (name) => `已保存 ${name}`,
    refused: (character, line) => `无法保存：第 ${line} 行的字符 ${hex(character)} 在代码页 936 中没有编码`,
    linkCopied: '链接已放入地址栏；脚本只在链接的 # 之后，不会发送到任何服务器',
    loadFailed: '无法载入语言服务',
    // The editor's own words, where it shows or announces them.
    phrases: {
      'Completions': '补全',
      'Control character': '控制字符',
      'Diagnostics': '发现',
      'No diagnostics': '没有发现',
      'close': '关闭',
      'Selection deleted': '已删除所选内容',
    },
  },
  en: {
    lang: 'en',
    title: 'Quorvane: script check',
    open: 'Open…',
    save: 'Save',
    link: 'Copy link',
    linkText: 'Link with the script',
    editor: 'Script',
    findings: (n) => `Findings (${n})`,
    explanation: 'Explanation',
    noFindings: 'No findings',
    explain: 'Explain',
    fix: 'Fix: ',
    suggestion: 'Suggestion: ',
    finding: (line, message, code) => `Line ${line}: ${message} [${code}]`,
    opened: (name) => `Opened ${name}`,
    saved: (name) => `Saved ${name}`,
    refused: (character, line) => `Cannot save: the character ${hex(character)} on line ${line} has no code in code page 936`,
    linkCopied: 'The link is in the address bar; the script is only after its #, which is never sent to a server',
    loadFailed: 'Cannot load the language service',
    phrases: {},
  },
};

// The first of the browser's languages that the page speaks; English where the browser asks
// only for others, as the command line answers a locale it has no texts for; Chinese where it
// names none.
export function pageTexts(languages) {
  for (const language of languages || []) {
    const base = String(language).toLowerCase().split('-')[0];
    if (texts[base])
      return texts[base];
  }
  return languages?.length ? texts.en : texts.zh;
}
