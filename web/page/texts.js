// The page's own texts, one table per language; the findings and explanations come from the
// language service in its language.
const texts = {
  zh: {
    lang: 'zh-CN',
    title: 'Quorvane：脚本检查',
    open: '打开…',
    save: '保存',
    link: '复制链接',
    linkText: '带脚本的链接',
    editor: '脚本',
    findings: '发现',
    explanation: '说明',
    noFindings: '没有发现',
    explain: '说明',
    fix: '修复：', // a certain repair
    suggestion: '建议：', // a guess, or one that changes what a working line does
    line: (n) => `第 ${n} 行`,
    opened: (name) => `已打开 ${name}`,
    saved: (name) => `已保存 ${name}`,
    refused: (character, line) =>
      `无法保存：第 ${line} 行的字符 U+${character.toString(16).toUpperCase().padStart(4, '0')} 在代码页 936 中没有编码`,
    linkCopied: '链接已放入地址栏；脚本只在链接的 # 之后，不会发送到任何服务器',
    findingsCount: (n) => `${n} 个发现`,
    syntax: '语法',
    description: '说明',
    loadFailed: '无法载入语言服务',
  },
};

// The first of the browser's languages that the page has texts for; Chinese otherwise.
export function pageTexts(languages) {
  for (const language of languages || []) {
    const base = String(language).toLowerCase().split('-')[0];
    if (texts[base])
      return texts[base];
  }
  return texts.zh;
}
