// Values chosen for this build of the front end.
export const PRODUCT_NAME = 'Quvel';
export const SITE_HOST = 'quvel.example.com';
export const SUPPORT_EMAIL = 'support@quvel.example.com';
