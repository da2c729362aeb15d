// Every number the page writes, written one way: grouped for the reader's language.
const grouping = new Intl.NumberFormat();
export const formatCount = (n) => grouping.format(n);
